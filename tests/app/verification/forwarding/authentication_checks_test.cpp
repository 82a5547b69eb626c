/*
 * The authentication sheet checks in the check-group harness against their real fake helpers:
 * all fifteen hold, in order, leaving five windows with no session running; and with Escape
 * taken away from the sheets, exactly the Escape check fails and the group goes on to pass the
 * rest.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"
#include "../../qt_application.h"

#include "app/application/app_model.h"
#include "app/window/sheets/prompt_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> allChecks{
    "the first native authentication response receives initial keyboard focus",
    "native authentication preserves echo and secure-field types on its owning terminal",
    "server identity, prompt origin and response destination use app-owned text independently of terminal "
    "titles",
    "stale authentication submission cannot answer the active request",
    "authentication sheet owns keyboard focus before typing",
    "Return submits the exact typed native authentication response and reaps the helper",
    "authentication fields and editor clear after submission without response text in terminal or Event Log",
    "local prompts remain distinct from server challenges",
    "Escape cancels a focused secure authentication field",
    "oversized native text input disables Continue and keeps its sheet open for correction",
    "correcting native authentication input enables Continue again",
    "disconnect clears and dismisses pending authentication fields",
    "zero-prompt information remains a native continuation decision",
    "zero-prompt Continue sends a bounded empty response",
    "answering one terminal's authentication leaves another terminal running",
};

// Eats Escape before any sheet sees it, as a sheet that ignored the key would.
class EscapeEater : public QObject {
protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        auto *widget = qobject_cast<QWidget *>(target);
        return key && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && widget &&
               qobject_cast<app::PromptSheet *>(widget->window());
    }
};

TEST(AuthenticationChecks, AllFifteenHoldAndLeaveFiveWindowsWithNothingRunning)
{
    std::size_t windows = 0;
    std::size_t running = 1;
    const app_test::CheckGroupReport report = app_test::runCheckGroup(
        [&](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
            app::Task<> checking = app::verification::authenticationChecks(model, check);
            co_await checking;
            windows = model.terminalWindows().size();
            running = model.runningSessions().size();
        });
    app_test::expectGroupPasses(report);
    EXPECT_EQ(report.passes, allChecks);
    EXPECT_EQ(windows, 5u);
    EXPECT_EQ(running, 0u);
}

TEST(AuthenticationChecks, AnEscapeThatNeverArrivesFailsItsOwnCheckAndTheRestStillPass)
{
    app_test::ensureApplication();
    EscapeEater eater;
    qApp->installEventFilter(&eater);
    const app_test::CheckGroupReport report =
        app_test::runCheckGroup(app::verification::authenticationChecks);
    qApp->removeEventFilter(&eater);

    const std::string escapeCheck = "Escape cancels a focused secure authentication field";
    EXPECT_EQ(report.failures, std::vector<std::string>{escapeCheck});
    std::vector<std::string> others = allChecks;
    others.erase(std::find(others.begin(), others.end(), escapeCheck));
    EXPECT_EQ(report.passes, others);
    EXPECT_FALSE(report.thrown);
    EXPECT_TRUE(report.finished);
}

} // namespace
