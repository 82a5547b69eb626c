/*
 * The Ctrl+Shift chord check (clipboard_control_shift_input.h). Each chord goes through the
 * window's own key handling once, and the window must answer that it took it.
 */
#include "app/verification/clipboard/clipboard_control_shift_input.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/clipboard/clipboard_shortcut_fixtures.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::ClipboardShortcutMode;

const std::string readyMarker = "CLIPBOARD_RAW_READY";
const std::string selectedWord = "COPY_TARGET";

struct Chord {
    const char *characters;
    std::uint32_t flags;
    int keyCode;
};

constexpr std::uint32_t controlShift = modifier::control | modifier::shift;
constexpr Chord copyChord{"C", controlShift, keyCode::c};
constexpr Chord pasteChord{"V", controlShift, keyCode::v};
// Caps Lock and the numeric pad held as well.
constexpr Chord heavyCopyChord{"C", modifier::capsLock | controlShift | modifier::numericPad, keyCode::c};
// A layout whose "c" sits on the key in the A place.
constexpr Chord logicalCopyChord{"c", controlShift, 0};
constexpr Chord controlC{"c", modifier::control, keyCode::c};
constexpr Chord controlV{"v", modifier::control, keyCode::v};
constexpr Chord controlAltShiftC{"C", controlShift | modifier::option, keyCode::c};

// The terminal mode's two chords, the bracketed paste, then the four control bytes at the end.
std::vector<int> expectedBytes()
{
    const std::vector<int> terminalChords{3, 22};
    const std::vector<int> paste{27, 91, 50, 48, 48, 126, 65, 66, 13, 226, 130, 172, 27, 91, 50, 48, 49, 126};
    const std::vector<int> controlChords{3, 22, 3, 22};
    std::vector<int> bytes = terminalChords;
    bytes.insert(bytes.end(), paste.begin(), paste.end());
    bytes.insert(bytes.end(), controlChords.begin(), controlChords.end());
    return bytes;
}

void press(QWidget &window, const Chord &chord)
{
    const QString characters = QString::fromLatin1(chord.characters);
    require(sendKeyDownAccepted(window, {characters, characters, chord.flags, chord.keyCode, false}),
            "Terminal window did not route clipboard control event");
}

// The fixture in the current window (a new one when there is none), its canvas focused once the
// window has shown it: a canvas added to a shown window is shown at the event loop's next turn.
Task<QPointer<QWidget>> showFocusedFixture(AppModel &model, std::unique_ptr<TerminalSession> fixture)
{
    model.replace(std::move(fixture), model.terminalController());
    Task<> shown = yieldOnce();
    co_await shown;
    const CurrentView view = currentView(model);
    require(view.view != nullptr, "Missing clipboard native canvas");
    focusView(*view.window, *view.view);
    require(view.window->focusWidget() == view.view, "Clipboard fixture cannot focus canvas");
    co_return view.window;
}

} // namespace

Task<> clipboardControlShiftInputChecks(AppModel &model)
{
    const std::vector<int> expected = expectedBytes();
    auto fixture = std::make_unique<TerminalSession>(kit::TerminalOptions());
    fixture->launch(fixtureRequest(model, "/bin/sh",
                                   {"-c", byteEchoCommand(readyMarker, static_cast<int>(expected.size()))},
                                   "Clipboard raw fixture"));
    TerminalSession &session = *fixture;
    Task<QPointer<QWidget>> showing = showFocusedFixture(model, std::move(fixture));
    const QPointer<QWidget> window = co_await showing;
    Task<> ready = waitForEngineText(session, readyMarker, {80, 25ms});
    co_await ready;
    require(containsText(engineText(session), readyMarker), "Clipboard raw PTY not ready");
    require(window, "Missing clipboard native canvas");
    const std::shared_ptr<RecordingClipboard> clipboard = recordClipboard(session, clipboardFixtureText);

    press(*window, copyChord);
    press(*window, pasteChord);
    require(clipboard->copies.empty() && clipboard->reads == 0, "Disabled chords accessed clipboard");

    kit::TerminalOptions options = session.options();
    setControlShiftMode(session, options, ClipboardShortcutMode::system);
    press(*window, copyChord);
    clipboard->content = std::nullopt;
    press(*window, pasteChord);
    require(clipboard->copies.empty() && clipboard->reads == 1,
            "Empty selection/clipboard shortcut behavior failed");

    const std::string copied = selectFedWord(session, "\r\n" + selectedWord + "\r\n", 2);
    require(copied == selectedWord, "Clipboard fixture selection failed: " + quotedText(copied));
    press(*window, heavyCopyChord);
    require(clipboard->copies == std::vector{copied} && clipboard->reads == 1,
            "Enabled copy failed or accessed paste");
    press(*window, logicalCopyChord);
    require(clipboard->copies == std::vector{copied, copied},
            "Clipboard copy ignored logical keyboard layout");

    clipboard->content = clipboardFixtureText;
    session.feed("\x1b[?2004h");
    press(*window, pasteChord);
    Task<bool> draining = waitBounded(
        {40, 25ms}, [&session] { return !session.hasQueuedPaste() && session.engineOutputBytes() == 0; });
    co_await draining;
    press(*window, controlC);
    press(*window, controlV);
    press(*window, controlAltShiftC);
    setControlShiftMode(session, options, ClipboardShortcutMode::terminal);
    press(*window, pasteChord);

    Task<> exited = clipboardWaitForExit(session);
    co_await exited;
    // The fixture's terminal starts empty, so every number on it is one od printed.
    const std::vector<int> received = echoedBytes(engineText(session), readyMarker);
    require(received == expected && clipboard->copies == std::vector{copied, copied} && clipboard->reads == 2,
            "Clipboard raw bytes or chord isolation differ: " + numberList(received));
    printLine(
        "PASS native window routes disabled/control/Alt chords to PTY; enabled copy uses logical C, enabled "
        "paste preserves bracketed Unicode/CRLF/control filtering; no duplicate control bytes or system "
        "clipboard access");
}

} // namespace app::verification
