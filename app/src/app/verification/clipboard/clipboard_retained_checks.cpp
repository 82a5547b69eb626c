/*
 * The retained-session checks (clipboard_retained_checks.h).
 */
#include "app/verification/clipboard/clipboard_retained_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/mouse_routing.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_grid_source.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/clipboard/clipboard_shortcut_fixtures.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/base/uuid.h"
#include "kit/records/connection_profile.h"

#include <QPointer>

#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
namespace M = EngineMouse;

const std::vector<std::string> expectedCopies{"ENDED_COPY"};

struct ClipboardKeys {
    KeyEvent copy;
    KeyEvent paste;
};

ClipboardKeys clipboardKeys(bool insertMode)
{
    if (insertMode)
        return {{"C", "C", modifier::control, keyCode::help}, {"V", "V", modifier::shift, keyCode::help}};
    const std::uint32_t controlShift = modifier::control | modifier::shift;
    return {{"C", "C", controlShift, keyCode::c}, {"V", "V", controlShift, keyCode::v}};
}

Task<> openKeepsChoice(AppModel &model, const ShortcutSwitch &shortcut)
{
    kit::ConnectionProfile profile("Clipboard Open", kit::ConnectionKind::serial,
                                   "/dev/cu.kestrune-clipboard-missing-" + kit::Uuid::random().text(),
                                   std::nullopt, "", "", 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    shortcut.set(profile, true);
    const bool opened = model.connect(profile);
    TerminalSession *session = model.session();
    require(opened && session && shortcut.isOn(*session), "Open lost clipboard choice");
    Task<> ended = clipboardWaitForExit(*session);
    co_await ended;
    require(shortcut.isOn(*session) && session->state() == "Session ended (1)",
            "Missing-device fixture did not retain captured clipboard settings");
    printLine("PASS Open captures clipboard choice on retained nonexistent-device failure; no "
              "hardware/network used");
}

// The current window's canvas of the session, searched 40 rounds of 25 ms and once more.
Task<TerminalCanvas *> endedCanvas(const AppModel &model, const TerminalSession &session)
{
    const TerminalWindowController *controller = model.terminalController();
    const QPointer<QWidget> window = controller ? controller->window() : nullptr;
    require(window, "Missing ended clipboard window");
    Task<bool> search = waitBounded({40, 25ms}, [&] { return window && findCanvas(window, &session); });
    co_await search;
    TerminalCanvas *canvas = window ? findCanvas(window, &session) : nullptr;
    require(canvas != nullptr, "Missing ended clipboard canvas");
    co_return canvas;
}

void requireEndedShortcuts(const RecordingClipboard &clipboard, const TerminalSession &session,
                           const TerminalCanvas &canvas)
{
    if (clipboard.copies == expectedCopies && clipboard.reads == 0 && session.engineOutputBytes() == 0)
        return;
    throw kit::ProfileError(
        "Ended clipboard shortcuts differ: copied=" + quotedList(clipboard.copies) + ", reads=" +
        std::to_string(clipboard.reads) + ", pending=" + std::to_string(session.engineOutputBytes()) +
        ", canvas owns fixture=" + (canvas.source().session() == &session ? "true" : "false"));
}

Task<> endedShortcuts(AppModel &model, const ShortcutSwitch &shortcut, bool insertMode)
{
    kit::TerminalOptions options;
    shortcut.set(options, true);
    auto fixture = std::make_unique<TerminalSession>(options);
    fixture->launch(shellRequest(model, {"-c", "printf 'ENDED_COPY\\r\\n'"}, "Ended clipboard"));
    TerminalSession &session = *fixture;
    model.replace(std::move(fixture), model.terminalController());
    Task<> ended = clipboardWaitForExit(session);
    co_await ended;
    Task<TerminalCanvas *> search = endedCanvas(model, session);
    TerminalCanvas &canvas = *co_await search;
    QWidget &window = *canvas.window();

    session.mouse(M::doubleClick, M::left, 2, 0, Qt::NoModifier);
    session.mouse(M::release, M::left, 2, 0, Qt::NoModifier);
    const std::shared_ptr<RecordingClipboard> clipboard = recordClipboard(session, "SHOULD_NOT_PASTE");
    const ClipboardKeys keys = clipboardKeys(insertMode);
    focusView(window, canvas);
    sendKeyDown(window, keys.copy);
    sendKeyDown(window, keys.paste);
    requireEndedShortcuts(*clipboard, session, canvas);

    markComposition(canvas, QStringLiteral("\u4EEE"));
    sendKeyDown(window, keys.copy);
    require(clipboard->copies == expectedCopies && clipboard->reads == 0,
            "Clipboard shortcut intercepted marked composition");
    clearComposition(canvas);
    printLine("PASS retained ended copy works; ended paste reads/queues nothing; marked composition bypasses "
              "clipboard interception");
}

} // namespace

Task<> clipboardRetainedChecks(AppModel &model, bool insertMode)
{
    const ShortcutSwitch shortcut(insertMode);
    Task<> open = openKeepsChoice(model, shortcut);
    co_await open;
    Task<> ended = endedShortcuts(model, shortcut, insertMode);
    co_await ended;
}

} // namespace app::verification
