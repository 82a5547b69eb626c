/*
 * The steps the named and the selection clipboard suites share (shortcut_clipboard_steps.h).
 */
#include "app/verification/clipboard/shortcut_clipboard_steps.h"

#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/require.h"

#include <QWidget>

namespace app::verification {

void SystemClipboardCalls::countOn(TerminalSession &session)
{
    session.clipboardReader = [this]() -> std::optional<std::string> {
        ++reads;
        return readText;
    };
    session.clipboardWriter = [this](const std::string &) { ++writes; };
}

void selectWordAtColumnOne(TerminalSession &session, int row)
{
    session.mouse(3, 1, 1, row, {});
    session.mouse(2, 1, 1, row, {});
}

KeyEvent controlShiftChord(int keyCode) { return keyEvent(keyCode, modifier::control | modifier::shift); }

KeyEvent controlInsertChord()
{
    return keyEvent(keyCode::help, modifier::control | modifier::numericPad | modifier::function);
}

KeyEvent shiftInsertChord()
{
    return keyEvent(keyCode::help, modifier::shift | modifier::numericPad | modifier::function);
}

void sendTakenChord(QWidget &window, const KeyEvent &chord, std::string_view notTaken)
{
    require(sendKeyDownAccepted(window, chord), notTaken);
}

Task<CountedFixture> showCountedFixture(AppModel &model, SystemClipboardCalls &calls,
                                        kit::TerminalOptions options, LaunchRequest request,
                                        std::string marker, FixtureRefusals refusals)
{
    TerminalSession &session = showFixture(model, options, request);
    Task<FixtureView> lookup = fixtureCanvas(model, session, std::move(marker), refusals.notReady, true);
    const FixtureView view = co_await lookup;
    require(view.window->focusWidget() == view.canvas, refusals.cannotFocus);
    calls.countOn(session);
    co_return CountedFixture{&session, view};
}

Task<> shortcutPasteOverQueuedPaste(AppModel &model, SystemClipboardCalls &calls, QueuedPasteCheck check)
{
    constexpr int payloadBytes = 2097152;
    const LaunchRequest request = fixtureRequest(
        model, "/usr/bin/python3", {"-u", "-c", pasteQueueScript(check.prefix, payloadBytes)}, check.title);
    Task<CountedFixture> showing = showCountedFixture(model, calls, check.options, request,
                                                      check.prefix + "_QUEUE_READY", check.refusals);
    const CountedFixture queue = co_await showing;
    TerminalSession &session = *queue.session;
    session.feed("QUEUE_SELECTION\r\n\x1b[?2004h");
    selectWordAtColumnOne(session, 1);
    session.paste(std::string(payloadBytes, 'P'));
    for (const KeyEvent &chord : check.chords)
        sendTakenChord(*queue.view.window, chord, check.notTaken);
    const std::optional<std::string> &refusal = session.inputError();
    require(refusal && containsText(*refusal, "Previous input"), check.unguarded);
    Task<> ended = waitForFixtureExitReporting(session, check.notExited);
    co_await ended;
    require(containsText(engineText(session), check.prefix + "_QUEUE_OK") && calls.none(), check.damaged);
}

std::vector<int> byteValues(std::string_view bytes)
{
    std::vector<int> values;
    for (const unsigned char byte : bytes)
        values.push_back(byte);
    return values;
}

} // namespace app::verification
