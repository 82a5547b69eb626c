/*
 * The full-screen editor checks (terminal_input_steps.h): the system's vim in a session of no
 * window, read through its screen text. Typed text with a precomposed and a combining accent,
 * a wide editorIdeograph and a character beyond the Basic Multilingual Plane must show and then be
 * saved byte for byte after the pseudo-terminal was resized under the editor.
 */
#include "app/verification/terminalinput/terminal_input_steps.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/terminalinput/terminal_screen.h"

#include "kit/base/profile_error.h"
#include "kit/records/terminal_options.h"

#include <memory>
#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait editorStartWait{160, 50ms};
constexpr BoundedWait editorExitWait{60, 50ms};
// A row below the first that begins with the editor's mark for lines past the end.
constexpr std::string_view editorTildeRow = "\n~";

// café with a precomposed é, then a wide editorIdeograph, e with a combining acute and an emoji.
constexpr std::string_view editorMarker = "VIM_MARKER caf\xC3\xA9 \xE7\x95\x8C e\xCC\x81 \xF0\x9F\x98\x80";
constexpr std::string_view editorIdeograph = "\xE7\x95\x8C";
// Leave insert mode, write, quit.
constexpr std::string_view editorQuitKeys = "\x1b:wq\r";

LaunchRequest editorRequest(const AppModel &model, const std::filesystem::path &file)
{
    return localRequest(
        model, "/usr/bin/vim",
        {"-Nu", "NONE", "-n", "-i", "NONE", "--noplugin", "-N", "-c", "set encoding=utf-8", file.string()},
        "Vim fixture");
}

bool hasTildeRow(const TerminalSession &session)
{
    return containsText(terminalScreen(session), editorTildeRow);
}

// The editor's full screen within its wait, else its state printed and the group ended.
Task<> awaitEditorScreen(TerminalSession &editor)
{
    Task<bool> drawn = waitBounded(editorStartWait, [&editor] { return hasTildeRow(editor); });
    co_await drawn;
    if (hasTildeRow(editor))
        co_return;
    printLine("VIM fixture state: " + editor.state() + "; output: " + terminalScreen(editor));
    editor.stop();
    throw kit::ProfileError("Vim fixture did not enter its full-screen editor.");
}

bool savedExactly(const TerminalSession &editor, const std::filesystem::path &file)
{
    return !editor.hasChildProcess() && editor.state() == "Session ended" &&
           readWholeFile(file.string()) == std::string(editorMarker) + "\n";
}

} // namespace

Task<> editorChecks(AppModel &model, const Check &check)
{
    const std::filesystem::path file = model.dataFolder() / "vim-unicode-fixture.txt";
    const auto editor = std::make_unique<TerminalSession>(kit::TerminalOptions());
    editor->launch(editorRequest(model, file));
    Task<> started = awaitEditorScreen(*editor);
    co_await started;

    editor->input("i" + std::string(editorMarker));
    co_await pause(200ms);
    check(containsText(terminalScreen(*editor), "VIM_MARKER") &&
              containsText(terminalScreen(*editor), editorIdeograph),
          "actual Vim renders full-screen Unicode through the Morva engine");

    editor->resize(100, 35);
    co_await pause(150ms);
    editor->input(editorQuitKeys);
    Task<> ended = waitForChildEnd(*editor, editorExitWait);
    co_await ended;
    check(savedExactly(*editor, file), "actual Vim saves exact Unicode bytes and exits after PTY resize");
    editor->stop();
}

} // namespace app::verification
