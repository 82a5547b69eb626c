/*
 * The no-action key routing and paste-queue checks (no_action_checks.h). Every chord goes to the
 * window as a typed key would, and the window must answer that it took it.
 */
#include "app/verification/clipboard/no_action_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/clipboard_shortcut_fixtures.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const std::string noActionRawReady = "NONE_READY";
const std::string noActionQueueReady = "NONE_QUEUE_READY";
const std::string noActionSelection = "NONE_SELECTION";
constexpr int noActionPasteBytes = 2097152;

// Caps Lock on the copy chord, the numeric-pad and function bits on both Insert chords: extra
// bits must not stop a chord from being recognised.
std::array<KeyEvent, 4> noActionChordEvents()
{
    const std::uint32_t controlShift = modifier::control | modifier::shift;
    const std::uint32_t padAndFunction = modifier::numericPad | modifier::function;
    return {{
        {"C", "C", modifier::capsLock | controlShift, keyCode::c, false},
        {"V", "V", controlShift, keyCode::v, false},
        keyEvent(keyCode::help, modifier::control | padAndFunction),
        keyEvent(keyCode::help, modifier::shift | padAndFunction),
    }};
}

void noActionChords(QWidget &window)
{
    for (const KeyEvent &chord : noActionChordEvents())
        require(sendKeyDownAccepted(window, chord),
                "No action chord was not consumed by terminal key routing");
}

// The session in the current terminal window once its child printed `marker`, the window key
// and the canvas its focus.
Task<FixtureView> noActionCanvas(AppModel &model, std::unique_ptr<TerminalSession> fixture,
                                 std::string marker)
{
    const TerminalSession &session = *fixture;
    model.replace(std::move(fixture), model.terminalController());
    Task<FixtureView> lookup =
        fixtureCanvas(model, session, std::move(marker), "No action PTY/canvas not ready", true);
    const FixtureView view = co_await lookup;
    require(view.window->focusWidget() == view.canvas, "No action canvas cannot focus");
    co_return view;
}

std::unique_ptr<TerminalSession> noActionFixture(const kit::TerminalOptions &options,
                                                 const LaunchRequest &request)
{
    auto session = std::make_unique<TerminalSession>(options);
    session->launch(request);
    return session;
}

bool untouched(const RecordingClipboard &clipboard)
{
    return clipboard.copies.empty() && clipboard.reads == 0;
}

Task<> noActionKeyRouting(AppModel &model, kit::TerminalOptions options,
                          std::shared_ptr<RecordingClipboard> clipboard)
{
    std::unique_ptr<TerminalSession> fixture = noActionFixture(
        options,
        fixtureRequest(model, "/bin/sh", {"-c", byteEchoCommand(noActionRawReady, 1)}, "No action raw"));
    TerminalSession &session = *fixture;
    Task<FixtureView> showing = noActionCanvas(model, std::move(fixture), noActionRawReady);
    const FixtureView view = co_await showing;
    recordClipboard(session, clipboard);

    const std::string selected = selectFedWord(session, noActionSelection + "\r\n", 1);
    require(selected == noActionSelection, "No action selection fixture failed");

    noActionChords(*view.window);
    require(untouched(*clipboard) && session.copy(false) == selected,
            "No action touched clipboard or selection");

    sendKeyDown(*view.window, characterEvent(U'Q'));
    Task<> typed = noActionWait(session);
    co_await typed;
    require(printedBytes(engineText(session)) == std::vector{81} && untouched(*clipboard),
            "No action leaked bytes or clipboard callbacks");

    noActionChords(*view.window);
    require(untouched(*clipboard) && session.engineOutputBytes() == 0,
            "Ended No action produced input/clipboard activity");

    markComposition(*view.canvas, QStringLiteral("\u4EEE"));
    sendKeyDown(*view.window, {"C", "C", modifier::control | modifier::shift, keyCode::c, false});
    clearComposition(*view.canvas);
    require(untouched(*clipboard), "Marked composition accessed clipboard");
    printLine(
        "PASS native No action consumes all four chords with metadata; no clipboard, selection change or "
        "PTY bytes; ended session and synthetic composition remain isolated");
}

Task<> noActionPasteQueue(AppModel &model, kit::TerminalOptions options,
                          std::shared_ptr<RecordingClipboard> clipboard)
{
    std::unique_ptr<TerminalSession> fixture =
        noActionFixture(options, fixtureRequest(model, "/usr/bin/python3",
                                                {"-u", "-c", pasteQueueScript("NONE", noActionPasteBytes)},
                                                "No action paste queue"));
    TerminalSession &session = *fixture;
    Task<FixtureView> showing = noActionCanvas(model, std::move(fixture), noActionQueueReady);
    const FixtureView view = co_await showing;
    recordClipboard(session, clipboard);

    session.feed("\x1b[?2004h");
    session.paste(std::string(noActionPasteBytes, 'P'));
    session.paste("OVERLAP_PROBE");
    const std::optional<std::string> refusal = session.inputError();
    require(refusal && refusal->find("Previous input") != std::string::npos,
            "No action queue fixture did not establish pending paste");

    noActionChords(*view.window);
    require(session.inputError() == refusal && untouched(*clipboard),
            "No action changed input queue/error or accessed clipboard");
    Task<> drained = noActionWait(session);
    co_await drained;
    require(containsText(engineText(session), "NONE_QUEUE_OK"),
            "No action cancelled/truncated/interleaved the queued bracketed paste");
    printLine(
        "PASS No action preserves every byte of a queued 2-MiB bracketed paste and its overlap diagnostic; "
        "no callback or Control-C cancellation");
}

} // namespace

Task<> noActionWait(TerminalSession &session)
{
    Task<> waiting = waitForChildEndOrStop(session, {400, 25ms}, "No action fixture did not exit");
    co_await waiting;
}

Task<> noActionInputChecks(AppModel &model, kit::TerminalOptions options)
{
    // Whatever reaches a hook is counted; a read would also hand the child this text.
    auto clipboard = std::make_shared<RecordingClipboard>();
    clipboard->content = "UNEXPECTED";
    Task<> routing = noActionKeyRouting(model, options, clipboard);
    co_await routing;
    Task<> queue = noActionPasteQueue(model, options, clipboard);
    co_await queue;
}

} // namespace app::verification
