/*
 * The position rule of the scroll-after-apply runs: the latest and the oldest line need both the
 * report and the knob exactly at their end, and a view without history is at neither; then the
 * same read from a real canvas fed a history and moved by its own scroller.
 */
#include "app/verification/windowbehaviour/scroll_after_apply.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/windowbehaviour/scrollbar_control.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using app::verification::viewAtEnd;
using Position = app::TerminalScreenView::ScrollPosition;

TEST(ScrollAfterApplyPosition, BothEndsNeedTheReportAndTheKnobExactly)
{
    struct Case {
        Position position;
        double knob;
        bool latest;
        bool oldest;
    };
    const Case cases[] = {
        {{84, 60, 24}, 1.0, true, false}, // the latest line
        {{84, 0, 24}, 0.0, false, true}, // the oldest line
        {{84, 60, 24}, 0.999, false, false}, // near the latest is not the latest
        {{84, 59, 24}, 1.0, false, false}, // a line above it, whatever the knob says
        {{84, 0, 24}, 0.001, false, false},  {{84, 1, 24}, 0.0, false, false},
        {{25, 1, 24}, 1.0, true, false}, // one line of history is enough
        {{24, 0, 24}, 1.0, false, false}, // no history: neither end
        {{24, 0, 24}, 0.0, false, false},
    };
    for (const Case &entry : cases) {
        EXPECT_EQ(viewAtEnd(entry.position, entry.knob, true), entry.latest)
            << entry.position.total << "/" << entry.position.start << " knob " << entry.knob;
        EXPECT_EQ(viewAtEnd(entry.position, entry.knob, false), entry.oldest)
            << entry.position.total << "/" << entry.position.start << " knob " << entry.knob;
    }
}

TEST(ScrollAfterApplyPosition, ACanvasFedAHistoryIsAtTheEndItsScrollerWasMovedTo)
{
    const app_test::CheckGroupReport report =
        app_test::runCheckGroup([](app::AppModel &model, const app::verification::Check &) -> app::Task<> {
            auto owned = std::make_unique<app::TerminalSession>(kit::TerminalOptions());
            app::TerminalSession &session = *owned;
            model.replace(std::move(owned), nullptr);
            app::TerminalCanvas *canvas =
                app::verification::findCanvas(model.terminalController()->window(), &session);
            EXPECT_NE(canvas, nullptr);
            if (!canvas)
                co_return;
            session.feed(app::verification::historyText("History ", 100));
            co_await app::verification::pause(150ms);
            const QScrollBar &scroller = app::verification::scrollbarControl(*canvas);
            EXPECT_TRUE(app::verification::atPosition(session, scroller, true));
            EXPECT_FALSE(app::verification::atPosition(session, scroller, false));

            EXPECT_TRUE(app::verification::sendScrollerAction(*canvas, 0));
            co_await app::verification::pause(150ms);
            EXPECT_TRUE(app::verification::atPosition(session, scroller, false));
            EXPECT_FALSE(app::verification::atPosition(session, scroller, true));

            EXPECT_TRUE(app::verification::sendScrollerAction(*canvas, 0.5));
            co_await app::verification::pause(150ms);
            EXPECT_FALSE(app::verification::atPosition(session, scroller, false));
            EXPECT_FALSE(app::verification::atPosition(session, scroller, true));
        });
    app_test::expectGroupPasses(report);
}

} // namespace
