/*
 * The terminal-input check group in the check-group harness without a multiplexer named: the
 * composition model, the configuration window's keys beside the raw chord fixture, its od
 * reading the chords and the committed text, vim and less; twenty-three sentences in order,
 * the chord window left open with its session stopped and the serial window closed again.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(TerminalInputChecks, TwentyThreeChecksHoldInOrderAndLeaveTheChordWindowStopped)
{
    ::unsetenv("APP_TMUX_TEST_BINARY");
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupInApplication(
        [](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> checking = app::verification::terminalInputChecks(model, check);
            co_await checking;
        },
        std::chrono::minutes(2));
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> sentences{
        "IME retains the selected UTF-16 range",
        "IME replaces only its requested marked-text range",
        "invalid IME replacement ranges do not overflow or change text",
        "IME substring ranges clip safely without splitting composed characters",
        "IME candidate insertion rectangle has zero width",
        "IME character hit testing uses laid-out glyph bounds",
        "IME hit testing rejects points outside the composition",
        "IME candidate rectangles report only the first line fragment",
        "IME-provided marked-text styling survives layout",
        "oversized IME composition is rejected without losing current text",
        "cancelling composition clears marked text and selection",
        "Tab advances Configuration focus to Port",
        "Shift-Tab from Port restores the initial Configuration field",
        "Return opens validation only in the active Configuration window",
        "Escape cancels active Configuration and preserves the connected terminal",
        "one Configuration Return opens exactly one new session without replacing another",
        "native Control-C, Escape and Return reach the raw PTY despite hidden Configuration shortcuts",
        "synthetic input-method callbacks send only committed UTF-8 and clear the composition",
        "actual Vim renders full-screen Unicode through the Morva engine",
        "actual Vim saves exact Unicode bytes and exits after PTY resize",
        "actual less renders its first full-screen page",
        "actual less navigates after resize",
        "actual less exits and its child is reaped",
    };
    EXPECT_EQ(result.report.passes, sentences);
    EXPECT_EQ(result.windows, 1u);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
