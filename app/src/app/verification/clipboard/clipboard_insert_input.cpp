/*
 * The Insert-key check (clipboard_insert_input.h). Each press goes through the window's own key
 * handling once; a Shift+Insert in the system mode must be claimed there.
 */
#include "app/verification/clipboard/clipboard_insert_input.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/clipboard/clipboard_shortcut_fixtures.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"

#include <QWidget>

#include <cstdint>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::ClipboardShortcutMode;

const std::string insertReadyMarker = "INSERT_RAW_READY";
const std::string insertTarget = "INSERT_TARGET";
constexpr std::int64_t vt400FunctionKeys = 3;

// One group a press that sends anything, in the order of the presses.
std::vector<int> insertExpectedBytes()
{
    const std::vector<int> controlInsert{27, 91, 50, 59, 53, 126};
    const std::vector<int> shiftInsert{27, 91, 50, 59, 50, 126};
    const std::vector<int> pf1{27, 79, 80};
    const std::vector<std::vector<int>> groups{
        controlInsert,
        shiftInsert,
        {3, 22, 3, 22},
        {27, 91, 50, 126},
        {27, 91, 50, 59, 54, 126},
        {27, 91, 50, 59, 55, 126},
        {27, 91, 50, 59, 52, 126},
        {27, 91, 50, 48, 48, 126, 65, 66, 13, 226, 130, 172, 27, 91, 50, 48, 49, 126},
        controlInsert,
        shiftInsert,
        pf1,
        pf1,
    };
    std::vector<int> bytes;
    for (const std::vector<int> &group : groups)
        bytes.insert(bytes.end(), group.begin(), group.end());
    return bytes;
}

KeyEvent letterKey(char upper, int code, std::uint32_t flags)
{
    const QString typed = QString(QChar(flags & modifier::shift ? upper : QChar(upper).toLower()));
    return {typed, typed, flags, code, false};
}

// The presses of the check, each to the window through its whole key handling.
class InsertPresses {
public:
    InsertPresses(QWidget &window, const TerminalSession &session) : window_(window), session_(session) {}

    void press(const KeyEvent &event) const { sendKeyDownAccepted(window_, event); }
    void insert(std::uint32_t flags) const { press(keyEvent(keyCode::help, flags)); }
    void clear(std::uint32_t flags) const { press(keyEvent(keyCode::keypadClear, flags)); }
    // In the system mode the canvas must claim it ahead of every shortcut of the window.
    void shiftInsert(std::uint32_t flags) const
    {
        const bool taken = sendKeyDownAccepted(window_, keyEvent(keyCode::help, modifier::shift | flags));
        require(taken || session_.options().insertClipboardMode != ClipboardShortcutMode::system,
                "Shift+Insert did not route through native key equivalents");
    }

private:
    QWidget &window_;
    const TerminalSession &session_;
};

// The recorder's window and canvas once it is ready, the canvas focused with Alt as Meta.
Task<FixtureView> insertFixtureView(AppModel &model, const TerminalSession &session)
{
    Task<> ready = waitForEngineText(session, insertReadyMarker, {80, 25ms});
    co_await ready;
    const FixtureView view = sessionView(model, session);
    require(containsText(engineText(session), insertReadyMarker) && view.canvas, "Insert fixture not ready");
    model.setOptionAsMeta(true);
    focusView(*view.window, *view.canvas);
    require(view.window->focusWidget() == view.canvas && view.canvas->optionAsMeta,
            "Insert fixture cannot focus canvas");
    co_return view;
}

void setInsertMode(TerminalSession &session, kit::TerminalOptions &options, ClipboardShortcutMode mode)
{
    options.insertClipboardMode = mode;
    session.reconfigure(options);
}

} // namespace

Task<> insertShortcutInputChecks(AppModel &model)
{
    const std::vector<int> expected = insertExpectedBytes();
    auto fixture = std::make_unique<TerminalSession>(kit::TerminalOptions());
    fixture->launch(fixtureRequest(
        model, "/bin/sh", {"-c", byteEchoCommand(insertReadyMarker, static_cast<int>(expected.size()))},
        "Insert clipboard fixture"));
    TerminalSession &session = *fixture;
    model.replace(std::move(fixture), model.terminalController());
    Task<FixtureView> showing = insertFixtureView(model, session);
    const FixtureView view = co_await showing;
    const std::shared_ptr<RecordingClipboard> clipboard = recordClipboard(session, clipboardFixtureText);
    const InsertPresses keys(*view.window, session);
    const std::vector<std::string> copiedOnce{insertTarget};
    const std::vector<std::string> copiedTwice{insertTarget, insertTarget};

    keys.insert(modifier::control);
    keys.shiftInsert(0);
    require(clipboard->copies.empty() && clipboard->reads == 0, "Disabled Insert accessed clipboard");

    kit::TerminalOptions options = session.options();
    setInsertMode(session, options, ClipboardShortcutMode::system);
    keys.insert(modifier::control);
    clipboard->content = std::nullopt;
    keys.shiftInsert(0);
    require(clipboard->copies.empty() && clipboard->reads == 1, "Empty Insert copy/paste behavior failed");

    require(selectFedWord(session, "\r\n" + insertTarget + "\r\n", 2) == insertTarget,
            "Insert selection fixture failed");
    keys.insert(modifier::control | modifier::capsLock | modifier::numericPad | modifier::function);
    require(clipboard->copies == copiedOnce, "Ctrl+Insert metadata copy failed");
    setControlShiftMode(session, options, ClipboardShortcutMode::system);
    keys.press(letterKey('C', keyCode::c, modifier::control | modifier::shift));
    require(clipboard->copies == copiedTwice, "Independent Ctrl+Shift+C copy regressed");
    setControlShiftMode(session, options, ClipboardShortcutMode::terminal);

    keys.press(letterKey('C', keyCode::c, modifier::control | modifier::shift));
    keys.press(letterKey('V', keyCode::v, modifier::control | modifier::shift));
    keys.press(letterKey('C', keyCode::c, modifier::control));
    keys.press(letterKey('V', keyCode::v, modifier::control));
    keys.insert(0);
    keys.insert(modifier::control | modifier::shift);
    keys.insert(modifier::control | modifier::option);
    keys.insert(modifier::shift | modifier::option);
    keys.clear(modifier::control | modifier::numericPad);
    keys.clear(modifier::shift | modifier::numericPad);

    clipboard->content = clipboardFixtureText;
    session.feed("\x1b[?2004h");
    keys.shiftInsert(modifier::numericPad | modifier::function);
    Task<bool> draining = waitBounded(
        {40, 25ms}, [&session] { return !session.hasQueuedPaste() && session.engineOutputBytes() == 0; });
    co_await draining;

    setInsertMode(session, options, ClipboardShortcutMode::terminal);
    keys.insert(modifier::control);
    keys.shiftInsert(0);
    options.setValue(kit::TerminalValue::funky_type, vt400FunctionKeys);
    setInsertMode(session, options, ClipboardShortcutMode::system);
    keys.clear(modifier::control | modifier::numericPad);
    keys.clear(modifier::shift | modifier::numericPad);

    Task<> exited = clipboardWaitForExit(session);
    co_await exited;
    const std::vector<int> received = printedBytes(engineText(session));
    require(received == expected && clipboard->copies == copiedTwice && clipboard->reads == 2,
            "Insert bytes/callbacks differ: bytes=" + numberList(received) +
                ", copies=" + quotedList(clipboard->copies) + ", reads=" + std::to_string(clipboard->reads));
    printLine(
        "PASS routed Insert copy/paste, metadata, empty clipboard/selection, independent C/V, "
        "ordinary/combined/Alt keys and exact raw PTY bracketed Unicode/CRLF/filter bytes; Clear retains "
        "PF1 and never aliases Insert; system clipboard untouched");
}

} // namespace app::verification
