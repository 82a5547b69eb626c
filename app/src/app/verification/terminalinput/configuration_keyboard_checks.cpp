/*
 * The configuration-window keyboard checks (terminal_input_steps.h), typed while the chord
 * fixture waits in od beside them: Tab and Shift-Tab between the host and port fields, Return
 * refused by validation in the active window, Escape hiding it, and one Return on a serial draft
 * opening exactly one new window. No key goes to the fixture's window, whose od would count it.
 */
#include "app/verification/terminalinput/terminal_input_steps.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait serialWindowWait{40, 50ms};

// A device path no real line uses: the helper fails on it by itself.
kit::ConnectionProfile missingDeviceDraft()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::serial,
                                  "/dev/cu.tidewell-configuration-keyboard-missing", std::nullopt, "", "",
                                  9600);
}

QLineEdit *focusedField(const QWidget &window) { return qobject_cast<QLineEdit *>(window.focusWidget()); }

// The edited field's rectangle in the window's coordinates.
std::optional<QRect> focusFrame(const QWidget &window)
{
    const QLineEdit *field = focusedField(window);
    if (!field)
        return std::nullopt;
    return QRect(field->mapTo(&window, QPoint(0, 0)), field->size());
}

void sendTab(QWidget &window, bool backwards)
{
    sendKeyDown(window, keyEvent(keyCode::tab, backwards ? modifier::shift : 0));
}

bool chordRunning(const ChordFixture &fixture) { return fixture.session && fixture.session->isRunning(); }

// Tab to the port field and Shift-Tab back to where the focus started.
Task<> keyboardFocusChecks(QWidget &window, const Check &check)
{
    const std::optional<QRect> initial = focusFrame(window);
    sendTab(window, false);
    co_await pause(100ms);
    const std::optional<QRect> onPort = focusFrame(window);
    const QLineEdit *field = focusedField(window);
    check(initial && onPort && *initial != *onPort && field && field->placeholderText() == "Port",
          "Tab advances Configuration focus to Port");
    sendTab(window, true);
    co_await pause(100ms);
    const std::optional<QRect> back = focusFrame(window);
    check(initial && back && *initial == *back,
          "Shift-Tab from Port restores the initial Configuration field");
}

// Return on the blank draft, refused by validation; then Escape.
Task<> returnAndEscapeChecks(AppModel &model, QWidget &window, const Check &check,
                             const ChordFixture &fixture)
{
    sendKeyDown(window, keyEvent(keyCode::returnKey));
    co_await pause(150ms);
    if (!model.connectionError())
        printLine("VERIFY Configuration Return key=" + truthText(window.isActiveWindow()) + " visible=" +
                  truthText(window.isVisible()) + " running=" + truthText(chordRunning(fixture)));
    check(window.isActiveWindow() && model.connectionError() && window.isVisible() && chordRunning(fixture),
          "Return opens validation only in the active Configuration window");
    sendKeyDown(window, keyEvent(keyCode::escape));
    co_await pause(150ms);
    check(!window.isVisible() && chordRunning(fixture),
          "Escape cancels active Configuration and preserves the connected terminal");
}

// One Return on a draft that passes validation: one new window, the fixture's session untouched.
Task<> serialReturnCheck(AppModel &model, QWidget &window, const Check &check, const ChordFixture &fixture)
{
    model.showConfiguration(true);
    model.setDraft(missingDeviceDraft());
    model.updateDraft([](kit::ConnectionProfile &draft) { draft.closeOnExit = kit::CloseOnExit::never; });
    co_await pause(250ms);
    const std::size_t before = model.terminalWindows().size();
    sendKeyDown(window, keyEvent(keyCode::returnKey));
    Task<bool> opened =
        waitBounded(serialWindowWait, [&model, before] { return model.terminalWindows().size() != before; });
    co_await opened;
    check(model.terminalWindows().size() == before + 1 && chordRunning(fixture),
          "one Configuration Return opens exactly one new session without replacing another");
}

// The serial window closed, the fixture's window current and key with its canvas focused.
Task<> restoreChordWindow(AppModel &model, const QPointer<TerminalWindowController> &saved,
                          const ChordFixture &fixture)
{
    TerminalWindowController *current = model.terminalController();
    if (current && current != saved)
        current->window()->close();
    if (saved)
        model.activate(*saved);
    if (fixture.controller && fixture.canvas)
        focusView(*fixture.controller->window(), *fixture.canvas);
    co_await pause(200ms);
}

} // namespace

Task<> configurationKeyboardChecks(AppModel &model, const Check &check, const ChordFixture &fixture)
{
    QWidget *found = model.configurationWindow();
    require(found != nullptr, "Missing Configuration shortcut fixture");
    QWidget &window = *found;

    Task<> focus = keyboardFocusChecks(window, check);
    co_await focus;
    Task<> keys = returnAndEscapeChecks(model, window, check, fixture);
    co_await keys;
    const QPointer<TerminalWindowController> saved = model.terminalController();
    Task<> serial = serialReturnCheck(model, window, check, fixture);
    co_await serial;
    Task<> restored = restoreChordWindow(model, saved, fixture);
    co_await restored;
}

} // namespace app::verification
