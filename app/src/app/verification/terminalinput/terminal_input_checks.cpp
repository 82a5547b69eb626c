/*
 * The terminal-input check group and its "terminal-input" self-test (core/suite_entries.h): the
 * steps of terminal_input_steps.h in their fixed order on shared state (the chord fixture passes
 * from its start through the configuration-window keys to its measurement), then the multiplexer
 * gate and the line for what only a person can judge. The default self-test runs the same group.
 */
#include "app/application/app_model.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/terminalinput/terminal_input_steps.h"

#include "kit/base/profile_error.h"

#include <cstdlib>

namespace app::verification {

namespace {

// Present, even empty, it names the multiplexer to run.
constexpr const char *multiplexerVariable = "APP_TMUX_TEST_BINARY";

void multiplexerGate()
{
    if (std::getenv(multiplexerVariable))
        throw kit::ProfileError("not implemented: terminal-multiplexer checks");
    printLine("SKIP tmux: set APP_TMUX_TEST_BINARY to an absolute executable path");
}

} // namespace

Task<> terminalInputChecks(AppModel &model, const Check &check)
{
    compositionModelChecks(check);
    Task<ChordFixture> starting = startChordFixture(model);
    const ChordFixture fixture = co_await starting;
    Task<> keyboard = configurationKeyboardChecks(model, check, fixture);
    co_await keyboard;
    Task<> raw = rawInputChecks(check, fixture);
    co_await raw;
    Task<> editor = editorChecks(model, check);
    co_await editor;
    Task<> pager = pagerChecks(model, check);
    co_await pager;
    multiplexerGate();
    printLine("MANUAL GATE real Japanese/Chinese input sources, keyboard hardware and VoiceOver");
}

Task<> terminalInputSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {terminalInputChecks, "terminalInputChecks", nullptr, "", ""});
    co_await run;
}

} // namespace app::verification
