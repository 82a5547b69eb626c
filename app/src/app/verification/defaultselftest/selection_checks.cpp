/*
 * The selection, clipboard and mouse-report group (selection_checks.h): the selection phase,
 * the two paste phases and the mouse phase, in that order, each in the current terminal window.
 */
#include "app/verification/defaultselftest/selection_checks.h"

#include "app/application/app_model.h"
#include "app/canvas/installed_fonts.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_grid_source.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/find_canvas.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/records/terminal_options.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QMenu>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <span>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view selectionText = "abcdef\r\nuvwxyz\r\n";
// "A", NUL, "B", CR, LF, "C", ESC, "D".
const std::string pasteText("A\0B\r\nC\x1b"
                            "D",
                            8);
constexpr std::array filteredPasteBytes{65, 66, 13, 67, 68};
constexpr std::array keptPasteBytes{65, 0, 66, 13, 67, 27, 68};
// ESC [<2;3;2M then ESC [<2;3;2m: the right button at column 3, row 2, pressed and released.
constexpr std::array mouseReportBytes{27, 91, 60, 50, 59, 51, 59, 50, 77,
                                      27, 91, 60, 50, 59, 51, 59, 50, 109};
// The backslash sequences are printf's to turn into CR, LF and ESC.
constexpr std::string_view pasteScript = "stty raw -echo; printf 'PASTE_READY\\r\\n'; od -An -tu1 -N";
constexpr std::string_view mouseScript =
    "stty raw -echo; printf '\\033[?1000h\\033[?1006hMOUSE_READY\\r\\n'; od -An -tu1 -N";

constexpr BoundedWait fixtureWait{40, 50ms};

// The group's clipboard: every text the selection session copies, in order.
using ClipboardSink = std::shared_ptr<std::vector<std::string>>;

struct Fixture {
    QPointer<TerminalSession> session;
    QPointer<QWidget> window;
    QPointer<TerminalCanvas> view;
};

QPointer<TerminalSession> show(AppModel &model, std::unique_ptr<TerminalSession> session)
{
    const QPointer<TerminalSession> shown = session.get();
    model.replace(std::move(session), false);
    return shown;
}

// The current window's first terminal view.
Fixture findView(AppModel &model, const QPointer<TerminalSession> &session, const char *missing)
{
    Fixture fixture{session, nullptr, nullptr};
    const TerminalWindowController *controller = model.terminalController();
    fixture.window = controller ? controller->window() : nullptr;
    fixture.view = fixture.window ? findCanvas(fixture.window) : nullptr;
    if (!fixture.view)
        throw kit::ProfileError(missing);
    return fixture;
}

// A window closed under the group ends it as a missing view would.
const Fixture &requireOpen(const Fixture &fixture, const char *missing)
{
    if (!fixture.window || !fixture.view)
        throw kit::ProfileError(missing);
    return fixture;
}

bool ownsSession(const Fixture &fixture)
{
    return fixture.session && fixture.view && fixture.view->source().session() == fixture.session;
}

bool isKey(const Fixture &fixture) { return fixture.window && fixture.window->isActiveWindow(); }

void focus(const Fixture &fixture)
{
    makeKeyAndFront(*fixture.window);
    fixture.view->setFocus(Qt::OtherFocusReason);
}

MouseEvent at(const Fixture &fixture, MouseEventType type, int column, int row, std::uint32_t modifiers = 0,
              int clickCount = 1)
{
    return {type, fixture.view->cellCenterInWindow(column, row), 0, clickCount, modifiers};
}

void post(const Fixture &fixture, const MouseEvent &event) { sendMouseEvent(*fixture.window, event); }

// From the cell (1, 0) to (2, 1).
void drag(const Fixture &fixture, std::uint32_t modifiers)
{
    post(fixture, at(fixture, MouseEventType::leftMouseDown, 1, 0, modifiers));
    post(fixture, at(fixture, MouseEventType::leftMouseDragged, 2, 1, modifiers));
    post(fixture, at(fixture, MouseEventType::leftMouseUp, 2, 1, modifiers));
}

// A whole double click on one cell, as the platform reports it: a click, then the second press
// of the run and its release, owing nothing to the events before it. Alt is held: its first
// click sets the selection's shape, and a block selection (rect_select) is never spread to words.
void doubleClick(const Fixture &fixture, int column, int row)
{
    post(fixture, at(fixture, MouseEventType::leftMouseDown, column, row, modifier::option));
    post(fixture, at(fixture, MouseEventType::leftMouseUp, column, row, modifier::option));
    post(fixture, at(fixture, MouseEventType::leftMouseDown, column, row, modifier::option, 2));
    post(fixture, at(fixture, MouseEventType::leftMouseUp, column, row, modifier::option, 2));
}

void pressKey(const Fixture &fixture, int keyCode, std::uint32_t modifiers)
{
    sendKeyDown(*fixture.window, keyEvent(keyCode, modifiers));
}

std::unique_ptr<QMenu> menuFor(const Fixture &fixture, const MouseEvent &event)
{
    return fixture.view->contextMenuFor(qtModifiers(event.modifierFlags),
                                        event.type == MouseEventType::rightMouseDown);
}

bool offersClipboardAndSessionActions(const std::unique_ptr<QMenu> &menu)
{
    QStringList titles;
    if (menu)
        for (const QAction *item : menu->actions())
            titles.append(item->text());
    return titles.contains("Copy") && titles.contains("Paste") && titles.contains("Restart Session");
}

Task<> waitForMarker(const QPointer<TerminalSession> &session, std::string marker)
{
    const QPointer<TerminalSession> watched = session;
    Task<bool> waiting = waitBounded(fixtureWait, [watched, marker] {
        return !watched || watched->copy(true).find(marker) != std::string::npos;
    });
    co_await waiting;
}

Task<> waitForEnd(const QPointer<TerminalSession> &session)
{
    const QPointer<TerminalSession> watched = session;
    Task<bool> waiting = waitBounded(fixtureWait, [watched] {
        return !watched || (!watched->hasChildProcess() && !watched->isRunning());
    });
    co_await waiting;
}

// The whole-number words of the session's text, in order.
std::vector<int> numbersShown(const TerminalSession *session)
{
    std::vector<int> numbers;
    if (!session)
        return numbers;
    const std::string text = session->copy(true);
    constexpr std::string_view space = " \t\n\v\f\r";
    for (std::size_t start = text.find_first_not_of(space); start != std::string::npos;) {
        const std::size_t end = std::min(text.find_first_of(space, start), text.size());
        int value = 0;
        const char *first = text.data() + start;
        const char *last = text.data() + end;
        if (const auto parsed = std::from_chars(first, last, value);
            parsed.ec == std::errc() && parsed.ptr == last)
            numbers.push_back(value);
        start = text.find_first_not_of(space, end);
    }
    return numbers;
}

bool showsBytes(const TerminalSession *session, std::span<const int> expected)
{
    return std::ranges::equal(numbersShown(session), expected);
}

LaunchRequest fixtureRequest(const AppModel &model, std::string_view script, std::size_t byteCount,
                             std::string title)
{
    LaunchRequest request;
    request.path = "/bin/sh";
    request.arguments = {"-c", std::string(script) + std::to_string(byteCount)};
    request.title = std::move(title);
    request.storageDirectory = model.storageDirectory();
    return request;
}

std::string postscriptNameOf(const QFont &font)
{
    const QFontInfo info(font);
    for (const InstalledFont &face : InstalledFont::all())
        if (QString::fromStdString(face.family) == info.family() &&
            QString::fromStdString(face.style) == info.styleName())
            return face.postscriptName;
    return info.family().toStdString();
}

void printSelectionDiagnostic(const Fixture &fixture, const std::vector<std::string> &copied)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const SelectionDiagnostic diagnostic{
        copied,
        fixture.session ? fixture.session->copy(false) : std::string(),
        QRectF(fixture.view->rect()),
        postscriptNameOf(fixture.view->regularFont()),
        double(fixture.view->regularFont().pixelSize()),
        isKey(fixture),
        QGuiApplication::applicationState() == Qt::ApplicationActive,
        std::ranges::none_of(windows, [](const QWidget *window) { return window->isVisible(); }),
        fixture.window->focusWidget() == fixture.view,
    };
    printLine(selectionDiagnosticLine(diagnostic));
}

Task<> selectionPhase(AppModel &model, const Check &check)
{
    constexpr char missing[] = "No selection fixture view";
    kit::TerminalOptions options;
    options.setFlag(kit::TerminalFlag::rect_select, true);
    options.setFlag(kit::TerminalFlag::mouseautocopy, true);
    auto session = std::make_unique<TerminalSession>(options);
    const ClipboardSink sink = std::make_shared<std::vector<std::string>>();
    session->clipboardWriter = [sink](const std::string &text) { sink->push_back(text); };
    const QPointer<TerminalSession> shown = show(model, std::move(session));
    co_await pause(200ms);
    const Fixture fixture = findView(model, shown, missing);
    check(ownsSession(fixture), "selection view owns the current session");

    if (shown)
        shown->feed(selectionText);
    focus(requireOpen(fixture, missing));
    co_await pause(150ms);
    check(isKey(fixture), "selection fixture window is key before native mouse events");

    const std::vector<std::string> blockCopy{"bc\nvw"};
    drag(requireOpen(fixture, missing), 0);
    if (*sink != blockCopy)
        printSelectionDiagnostic(fixture, *sink);
    check(*sink == blockCopy, "native block selection auto-copies once through clipboard sink");

    pressKey(requireOpen(fixture, missing), keyCode::c, modifier::command);
    check(sink->size() == 2 && (*sink)[1] == "bc\nvw", "Super-C copies native selection");

    drag(requireOpen(fixture, missing), modifier::option);
    check(!sink->empty() && sink->back() == "bcdef\nuvw", "native Alt reverses block selection");

    doubleClick(requireOpen(fixture, missing), 2, 0);
    check(!sink->empty() && sink->back() == "abcdef", "native double-click selects a word");

    const MouseEvent probe = at(requireOpen(fixture, missing), MouseEventType::rightMouseDown, 2, 1);
    check(offersClipboardAndSessionActions(menuFor(fixture, probe)),
          "native context menu offers clipboard and session actions");
}

Task<> pastePhase(AppModel &model, const Check &check, bool permit)
{
    constexpr char missing[] = "No paste fixture view";
    kit::TerminalOptions options;
    options.setFlag(kit::TerminalFlag::paste_controls, permit);
    const std::span<const int> expected =
        permit ? std::span<const int>(keptPasteBytes) : std::span<const int>(filteredPasteBytes);
    auto session = std::make_unique<TerminalSession>(options);
    session->clipboardReader = [] { return std::optional<std::string>(pasteText); };
    session->launch(fixtureRequest(model, pasteScript, expected.size(), "Paste fixture"));
    const QPointer<TerminalSession> shown = show(model, std::move(session));
    // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
    Task<> ready = waitForMarker(shown, "PASTE_READY");
    co_await ready;
    const Fixture fixture = findView(model, shown, missing);
    check(ownsSession(fixture), "paste view owns the current session");
    focus(fixture);
    co_await pause(150ms);
    check(isKey(fixture), "paste fixture window is key before native menu events");

    pressKey(requireOpen(fixture, missing), keyCode::v, modifier::command);
    co_await waitForEnd(shown);
    check(showsBytes(shown, expected),
          std::string("Super-V filters/preserves binary controls and normalizes CRLF (permit=") +
              (permit ? "true" : "false") + ")");
    if (shown)
        shown->stop();
}

Task<> mousePhase(AppModel &model, const Check &check)
{
    constexpr char missing[] = "No mouse fixture view";
    auto session = std::make_unique<TerminalSession>(kit::TerminalOptions());
    session->launch(fixtureRequest(model, mouseScript, mouseReportBytes.size(), "Mouse fixture"));
    const QPointer<TerminalSession> shown = show(model, std::move(session));
    Task<> ready = waitForMarker(shown, "MOUSE_READY");
    co_await ready;
    const Fixture fixture = findView(model, shown, missing);
    focus(fixture);

    const MouseEvent press = at(fixture, MouseEventType::rightMouseDown, 2, 1);
    check(!menuFor(fixture, press), "application mouse reporting suppresses context menu");
    MouseEvent controlProbe = press;
    controlProbe.modifierFlags = modifier::control;
    check(menuFor(fixture, controlProbe) != nullptr, "Control-right-click keeps context menu available");

    post(requireOpen(fixture, missing), press);
    post(requireOpen(fixture, missing), {MouseEventType::rightMouseUp, press.location});
    co_await waitForEnd(shown);
    check(showsBytes(shown, mouseReportBytes), "native right-button reports reach raw PTY");

    const bool menuBack = menuFor(requireOpen(fixture, missing), press) != nullptr;
    check(menuBack && shown && shown->screen().mouseMode() == 0,
          "ended session restores local mouse/context menu");
    if (shown)
        shown->stop();
}

} // namespace

Task<> selectionChecks(AppModel &model, const Check &check)
{
    co_await selectionPhase(model, check);
    for (const bool permit : {false, true})
        co_await pastePhase(model, check, permit);
    co_await mousePhase(model, check);
}

std::string selectionDiagnosticLine(const SelectionDiagnostic &diagnostic)
{
    const auto truth = [](bool value) { return std::string(value ? "true" : "false"); };
    return "SELECTION DIAGNOSTIC copied=" + quotedList(diagnostic.copied) +
           " selected=" + quotedText(diagnostic.selected) + " canvas=" + rectText(diagnostic.canvas) +
           " font=" + diagnostic.fontName + " size=" + decimalText(diagnostic.fontSize) +
           " key=" + truth(diagnostic.key) + " active=" + truth(diagnostic.active) +
           " hidden=" + truth(diagnostic.hidden) + " first=" + truth(diagnostic.first);
}

} // namespace app::verification
