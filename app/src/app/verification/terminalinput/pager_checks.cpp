/*
 * The full-screen pager checks (terminal_input_steps.h): the system's less over a file longer
 * than any screen used here, in a session of no window: its first page, its last line after a
 * resize and "G", and its own exit on "q" noticed and reaped.
 */
#include "app/verification/terminalinput/terminal_input_steps.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/terminalinput/terminal_screen.h"

#include "kit/records/terminal_options.h"

#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait pagerPageWait{60, 50ms};
constexpr BoundedWait pagerExitWait{40, 50ms};
constexpr std::string_view pagerFirstMarker = "LESS_FIRST";
constexpr std::string_view pagerLastMarker = "LESS_LAST";
constexpr int pagerFixtureRows = 200;
constexpr int pagerColumns = 100;
constexpr int pagerRows = 35;

// The first marker, "row 1" to "row 200", the last marker; no line feed after it.
std::string pagerFixtureText()
{
    std::string text(pagerFirstMarker);
    for (int row = 1; row <= pagerFixtureRows; ++row)
        text += "\nrow " + std::to_string(row);
    return text + "\n" + std::string(pagerLastMarker);
}

// The last fixture line of the first page at the new size: below the first marker, above the
// prompt.
std::string resizedPageEnd() { return "row " + std::to_string(pagerRows - 2); }

} // namespace

Task<> pagerChecks(AppModel &model, const Check &check)
{
    const std::filesystem::path file = model.dataFolder() / "less-fixture.txt";
    writePlainFile(file, pagerFixtureText());
    const auto pager = std::make_unique<TerminalSession>(kit::TerminalOptions());
    pager->launch(localRequest(model, "/usr/bin/less", {"-R", file.string()}, "Less fixture"));

    Task<> firstPage = waitForScreenText(*pager, pagerFirstMarker, pagerPageWait);
    co_await firstPage;
    check(containsText(terminalScreen(*pager), pagerFirstMarker),
          "actual less renders its first full-screen page");

    pager->resize(pagerColumns, pagerRows);
    // A pager accommodation: Debian 12's less 590 loses a key that reaches it before it has
    // taken the size change (most tries with no gap between the two), so "G" waits for the
    // redraw that only the taller screen holds.
    Task<> redrawn = waitForScreenText(*pager, resizedPageEnd(), pagerPageWait);
    co_await redrawn;
    pager->input("G");
    Task<> lastPage = waitForScreenText(*pager, pagerLastMarker, pagerPageWait);
    co_await lastPage;
    check(containsText(terminalScreen(*pager), pagerLastMarker), "actual less navigates after resize");

    pager->input("q");
    Task<> ended = waitForChildEnd(*pager, pagerExitWait);
    co_await ended;
    check(!pager->hasChildProcess() && pager->state() == "Session ended",
          "actual less exits and its child is reaped");
    pager->stop();
}

} // namespace app::verification
