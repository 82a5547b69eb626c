/*
 * The "full-screen-scrollbar" self-test (core/suite_entries.h): a Local Terminal with its
 * scrollbar on the left goes in and out of full screen by the window's toggle and by Alt-Return,
 * the geometry checked after every change (full_screen_geometry.h); a raw-mode fixture in its
 * shell records every byte the Alt-Return variants send; Cancel, Apply, the resize lock, marked
 * text and a Restart come between. The first failure ends the run.
 */
#include "app/application/app_model.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/report_text.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/windowbehaviour/full_screen_geometry.h"
#include "app/verification/windowbehaviour/scrollbar_control.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"
#include "kit/records/terminal_options.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr std::chrono::milliseconds historySettle = 250ms;
constexpr std::chrono::milliseconds applySettle = 150ms;
constexpr std::chrono::milliseconds markedTextSettle = 300ms;
constexpr BoundedWait fixtureWait{100, 25ms};
constexpr std::string_view readyMarker = "PTY_READY";
// Raw and without echo, the fixture prints its marker and then the next ten bytes it reads.
constexpr std::string_view rawFixture =
    "stty raw -echo; printf 'PTY_%s\\r\\n' READY; od -An -tx1 -N 10; stty sane\r";
// What the keys below send, in order, as od prints them.
const std::vector<std::string> expectedBytes{"1b", "0d", "1b", "0d", "0d", "1b", "0d", "1b", "0d", "7a"};
constexpr int reportedCharacters = 100;

KeyEvent altReturn(bool repeat = false)
{
    KeyEvent key = keyEvent(keyCode::returnKey, modifier::option);
    key.isRepeat = repeat;
    return key;
}

kit::ConnectionProfile testProfile()
{
    kit::ConnectionProfile profile("Full-screen scrollbar", kit::ConnectionKind::ssh, "localhost",
                                   std::nullopt, "", "", 9600);
    // Two writes, as a user makes them one after the other.
    kit::TerminalOptions options = profile.terminalOptions();
    options.fullScreenScrollbar = false;
    profile.setTerminalOptions(options);
    options = profile.terminalOptions();
    options.scrollbarOnLeft = true;
    profile.setTerminalOptions(options);
    return profile;
}

// Both full-screen choices turned on in the draft, one change each.
void setFullScreenChoices(AppModel &model)
{
    updateDraftOptions(model, [](kit::TerminalOptions &o) { o.fullScreenScrollbar = true; });
    updateDraftOptions(model, [](kit::TerminalOptions &o) { o.fullScreenOnOptionReturn = true; });
}

void applyResizePolicy(AppModel &model, kit::TerminalResizePolicy policy)
{
    applyLive(model, [policy](kit::TerminalOptions &o) { o.resizePolicy = policy; });
}

// The window, its canvas and scroller, and the session, once the history makes the scroller
// show.
Task<FullScreenContext> openTerminal(AppModel &model)
{
    model.localTerminal();
    model.setOptionAsMeta(true);
    TerminalWindowController *controller = model.terminalController();
    TerminalHostWindow *window = controller ? controller->window() : nullptr;
    require(window != nullptr, "Missing terminal window.");
    TerminalSession &session = controller->workspace().session();
    session.feed(historyText("Full-screen history ", 200));
    co_await pause(historySettle);
    TerminalCanvas *canvas = window->terminalCanvas;
    QScrollBar *scroller =
        canvas ? canvas->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    require(scroller != nullptr, "Missing terminal canvas or scrollbar.");
    co_return FullScreenContext{window, canvas, scroller, &session};
}

bool fixtureShows(const TerminalSession &session, std::string_view part)
{
    return containsText(engineText(session), part);
}

// The blank-separated pieces after the last ready marker begin with the expected bytes.
bool fixtureReadExpectedBytes(const std::string &text)
{
    const std::size_t marker = text.rfind(readyMarker);
    if (marker == std::string::npos)
        return false;
    const std::vector<std::string> pieces = whitespacePieces(text.substr(marker + readyMarker.size()));
    return pieces.size() >= expectedBytes.size() &&
           std::equal(expectedBytes.begin(), expectedBytes.end(), pieces.begin());
}

Task<> startRawFixture(TerminalSession &session)
{
    session.input(rawFixture);
    Task<bool> ready = waitBounded(fixtureWait, [&session] { return fixtureShows(session, readyMarker); });
    co_await ready;
    require(fixtureShows(session, readyMarker), "Raw PTY was not ready.");
}

Task<> requireFixtureOutput(const TerminalSession &session)
{
    Task<bool> output =
        waitBounded(fixtureWait, [&session] { return fixtureReadExpectedBytes(engineText(session)); });
    co_await output;
    const std::string text = engineText(session);
    if (fixtureReadExpectedBytes(text))
        co_return;
    if (const std::size_t marker = text.rfind(readyMarker); marker != std::string::npos) {
        const QString shown = QString::fromStdString(text.substr(marker)).left(reportedCharacters);
        printLine("Raw PTY fixture output: " + quotedText(shown.toStdString()));
    }
    throw kit::ProfileError("Alt-Return, repeats or modifier variants changed the raw PTY input.");
}

// As an input method sets it: the marked text with the caret after its first character.
void setMarkedText(TerminalCanvas &canvas, const QString &marked)
{
    QInputMethodEvent composing(marked, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 0)});
    QCoreApplication::sendEvent(&canvas, &composing);
}

void clearMarkedText(TerminalCanvas &canvas)
{
    QInputMethodEvent ending;
    QCoreApplication::sendEvent(&canvas, &ending);
}

bool keepsAppliedChoices(const kit::TerminalOptions &options)
{
    return options.fullScreenScrollbar == true && options.fullScreenOnOptionReturn &&
           !options.flag(kit::TerminalFlag::scrollbar);
}

Task<> checkFullScreenScrollbar(AppModel &model)
{
    require(survivesSaveLoadReload(model, testProfile()),
            "Save, Load or reload lost the full-screen choice.");
    Task<FullScreenContext> opening = openTerminal(model);
    const FullScreenContext context = co_await opening;
    TerminalSession &session = *context.session;
    TerminalWindowController &controller = *model.terminalController();

    // The toggle, with the scrollbar shown in a window and hidden in full screen.
    verifyGeometry(context, false, true);
    Task<> entering = transition(context, true, false, false);
    co_await entering;
    Task<> leaving = transition(context, false, true, false);
    co_await leaving;

    Task<> starting = startRawFixture(session);
    co_await starting;
    deliverKey(context, altReturn()); // the shortcut is off: ESC CR

    model.changeSettings();
    setFullScreenChoices(model);
    model.cancelConfiguration();
    require(session.options().fullScreenScrollbar == false && !session.options().fullScreenOnOptionReturn,
            "Cancel changed the full-screen choices.");

    model.changeSettings();
    updateDraftOptions(model,
                       [](kit::TerminalOptions &o) { o.setFlag(kit::TerminalFlag::scrollbar, false); });
    setFullScreenChoices(model);
    model.applySettings();
    require(model.session() == &session && session.options().fullScreenScrollbar == true &&
                session.options().fullScreenOnOptionReturn,
            "Apply lost the full-screen choice or replaced the terminal.");
    co_await pause(applySettle);

    // Hidden in a window, shown in full screen, the shortcut on.
    verifyGeometry(context, false, false);
    deliverKey(context, altReturn(true));
    deliverKey(context, keyEvent(keyCode::returnKey, modifier::option | modifier::shift));
    Task<> enteringByKey = transition(context, true, true, true);
    co_await enteringByKey;
    deliverKey(context, altReturn(true));
    Task<> leavingByKey = transition(context, false, false, true);
    co_await leavingByKey;
    deliverKey(context, keyEvent(keyCode::returnKey));
    deliverKey(context, keyEvent(keyCode::keypadEnter, modifier::option | modifier::numericPad));

    applyResizePolicy(model, kit::TerminalResizePolicy::forbid);
    require(session.options().resizePolicy == kit::TerminalResizePolicy::forbid &&
                !context.window->isResizable(),
            "Could not lock the test window.");
    deliverKey(context, altReturn()); // locked outside full screen: ESC CR
    deliverKey(context, characterEvent(U'z'));
    Task<> output = requireFixtureOutput(session);
    co_await output;

    applyResizePolicy(model, kit::TerminalResizePolicy::resizeGrid);
    setMarkedText(*context.canvas, QString::fromUtf8("\u03BB"));
    deliverKey(context, altReturn());
    co_await pause(markedTextSettle);
    require(!context.window->isFullScreen(), "Alt-Return intercepted marked text.");
    clearMarkedText(*context.canvas);

    session.stop();
    Task<> ended = mousePresetWait(session);
    co_await ended;
    model.reconnect();
    const TerminalSession &restarted = controller.workspace().session();
    require(&restarted != &session && keepsAppliedChoices(restarted.options()),
            "Restart lost the captured scrollbar choices.");

    model.disconnectAll();
    printLine("PASS Save/Load, Cancel/Apply and Restart. AppKit full-screen entry and exit verify scrollbar, "
              "left gutter and kernel PTY size.");
    printLine("PASS exact Alt-Return enters and exits full screen without PTY input. Repeat, modifier "
              "variants, keypad, resize lock and marked text follow their expected routes.");
}

} // namespace

Task<> fullScreenScrollbarChecks(AppModel &model, bool)
{
    Task<> concluded = concludeSelftestScenario(model, checkFullScreenScrollbar(model));
    co_await concluded;
}

} // namespace app::verification
