/*
 * The live terminal size checks: the report line read back from terminal text; the size editor
 * that is never shown, typed into during a live reconfiguration of a real shell and given
 * Return; and the whole group in the check-group harness, on its own model whose windows are
 * never shown, every one of its ten checks passing in order with the harness's model untouched.
 */
#include "app/verification/windowbehaviour/live_size_checks.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <memory>

using namespace std::chrono_literals;

namespace {

using app::verification::liveSizeReport;
using Words = std::vector<std::string>;

TEST(LiveSizeReport, TheNewestFourWordLineOfTheTagIsTheReport)
{
    struct Case {
        const char *tag;
        const char *text;
        std::optional<Words> report;
    };
    const Case cases[] = {
        {"BEFORE", "BEFORE\nBEFORE 4242 17 65\n", Words{"BEFORE", "4242", "17", "65"}},
        {"BEFORE", "BEFORE 4242 15 61\nSTAGED\nSTAGED 4242 17 65\nBEFORE 4242 17 65",
         Words{"BEFORE", "4242", "17", "65"}},
        {"FONT", "  FONT   4242\t12 44  \n\nFONT\n", Words{"FONT", "4242", "12", "44"}},
        {"CANCEL", "CANCEL 7 17 65\r\nCANCEL\r\n$ ", Words{"CANCEL", "7", "17", "65"}},
        {"BEFORE", "BEFORE\n", std::nullopt}, // the echo alone
        {"BEFORE", "BEFORE 4242 17 65 x\n", std::nullopt}, // five words
        {"BEFORE", "BEFORE 4242 17\n", std::nullopt}, // three words
        {"BEFORE", "XBEFORE 4242 17 65\n", std::nullopt}, // another tag
        {"BEFORE", "STAGED BEFORE 17 65\n", std::nullopt}, // the tag not first
        {"BEFORE", "", std::nullopt},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(liveSizeReport(entry.text, entry.tag), entry.report) << entry.text;
}

// A running shell in a window of the model, reconfigured live; the body gets its session.
app_test::CheckGroup reconfiguring(std::function<void(app::AppModel &, app::TerminalSession &)> body)
{
    return [body](app::AppModel &model, const app::verification::Check &) -> app::Task<> {
        auto owned = std::make_unique<app::TerminalSession>(kit::TerminalOptions());
        owned->launch(app::verification::shellRequest(model, {"-c", "sleep 30"}, "Editor fixture"));
        app::TerminalSession &session = *owned;
        const auto stop = qScopeGuard([&session] { session.stop(); });
        model.replace(std::move(owned), nullptr);
        model.changeSettings();
        body(model, session);
        co_return;
    };
}

std::string thrownBy(const std::function<void()> &step)
{
    try {
        step();
    } catch (const kit::ProfileError &error) {
        return error.what();
    }
    return "";
}

TEST(LiveSizeEdit, ReturnStoresTheTypedPairAsThePendingLiveSize)
{
    const app_test::CheckGroupReport report =
        app_test::runCheckGroup(reconfiguring([](app::AppModel &model, app::TerminalSession &session) {
            ASSERT_TRUE(model.isReconfiguring());
            ASSERT_FALSE(model.pendingLiveDimensions());
            app::verification::editLiveSize(model, 72, 19);
            EXPECT_EQ(model.pendingLiveDimensions(), kit::TerminalDimensions(72, 19));
            EXPECT_NE(session.columns(), 72) << "Set Size only stages the pair";
            // The fields now show the pending pair, so a second edit starts from it.
            app::verification::editLiveSize(model, 44, 12);
            EXPECT_EQ(model.pendingLiveDimensions(), kit::TerminalDimensions(44, 12));
        }));
    app_test::expectGroupPasses(report);
}

TEST(LiveSizeEdit, AnInvalidNumberLeavesTheBindingAsItWasAndIsRefused)
{
    const app_test::CheckGroupReport report =
        app_test::runCheckGroup(reconfiguring([](app::AppModel &model, app::TerminalSession &) {
            app::verification::editLiveSize(model, 72, 19);
            for (const auto &[columns, rows] : {std::pair{1001, 19}, {72, 501}, {1, 19}, {72, 0}}) {
                EXPECT_EQ(thrownBy([&] { app::verification::editLiveSize(model, columns, rows); }),
                          "Set Size did not accept the live-size fields")
                    << columns << "x" << rows;
                EXPECT_EQ(model.pendingLiveDimensions(), kit::TerminalDimensions(72, 19));
            }
        }));
    app_test::expectGroupPasses(report);
}

TEST(LiveSizeEdit, WithNoSessionUnderReconfigurationThereIsNothingToEdit)
{
    const app_test::CheckGroupReport report =
        app_test::runCheckGroup([](app::AppModel &model, const app::verification::Check &) -> app::Task<> {
            EXPECT_EQ(thrownBy([&] { app::verification::editLiveSize(model, 72, 19); }),
                      "Missing live-size draft");
            EXPECT_FALSE(model.pendingLiveDimensions());
            co_return;
        });
    app_test::expectGroupPasses(report);
}

TEST(LiveSizeGroup, EveryCheckPassesInOrderOnAModelOfItsOwn)
{
    std::size_t mainWindows = 1;
    const app_test::CheckGroupReport report = app_test::runCheckGroup(
        [&mainWindows](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> group = app::verification::liveSizeGroup(model, check);
            co_await group;
            mainWindows = model.terminalWindows().size();
        },
        1min);
    app_test::expectGroupPasses(report);
    const Words expected{
        "Manual resize sets the live window and PTY to 65\u00D717",
        "Change Settings starts from the running grid after a drag",
        "Set Size stages the requested pair without moving the window or changing the PTY",
        "Cancel preserves the frame, child PID, PTY size and configuration draft",
        "Apply resizes the original running window and the same child PTY to 72\u00D719",
        "Apply preserves the sibling window, opening size and pre-existing draft",
        "Failed validation leaves the running grid intact for correction",
        "A combined font, scrollbar and size Apply fits 44\u00D712 cells above the wrapped font notice",
        "A request too large for the display is rejected before changing the window",
        "Apply without a size edit preserves an intervening manual resize",
    };
    EXPECT_EQ(report.passes, expected);
    EXPECT_EQ(mainWindows, 0u) << "the group leaves the caller's model alone";
}

} // namespace
