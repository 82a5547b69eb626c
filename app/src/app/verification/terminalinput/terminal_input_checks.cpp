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

#include <cstdlib>

namespace app::verification {

namespace {

constexpr const char *multiplexerVariable = "APP_TMUX_TEST_BINARY";

// Set, even empty, it runs the multiplexer checks with its value.
Task<> multiplexerGate(AppModel &model, const Check &check)
{
    if (const char *binary = std::getenv(multiplexerVariable)) {
        Task<> multiplexer = tmuxInputChecks(model, binary, check);
        co_await multiplexer;
    } else {
        printLine("SKIP tmux: set APP_TMUX_TEST_BINARY to an absolute executable path");
    }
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
    Task<> multiplexer = multiplexerGate(model, check);
    co_await multiplexer;
    printLine("MANUAL GATE real Japanese/Chinese input sources, keyboard hardware and VoiceOver");
}

Task<> terminalInputSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {terminalInputChecks, "terminalInputChecks", nullptr, "", ""});
    co_await run;
}

} // namespace app::verification
