/*
 * The "mouse-pointer" self-test: the hide-pointer-while-typing option through Save, Load, a
 * reload, Default Settings, a Local Terminal, a live Cancel and Apply, a Restart of the options
 * the session ran with and a serial Open of a missing device; then, on a raw child that prints
 * the six bytes it reads, which keys, commits and focus changes hide or show the pointer through
 * a recording writer, and that none of them changes a byte the child reads.
 */
#include "app/application/app_model.h"
#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/clipboard/pointer_writer_log.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"

#include "kit/records/connection_profile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const std::string persistenceFailed = "Pointer Save/Load/reload failed";
const std::string missingDevice = "/dev/cu.kestrune-pointer-nonexistent";

// Raw input, a ready line, then the first six bytes it reads printed in hex; it lives 2 s more.
const std::string recorderScript =
    "import os,tty,time;tty.setraw(0);os.write(1,b'POINTER_READY\\r\\n');data=b''\n"
    "while len(data)<6:data+=os.read(0,6-len(data))\n"
    "os.write(1,b'POINTER_BYTES_'+data.hex().encode()+b'\\r\\n');time.sleep(2)";
// "x", Up Arrow in normal cursor-key mode and "λ".
const std::string expectedBytes = "POINTER_BYTES_781b5b41cebb";

bool hidesPointer(const TerminalSession *session)
{
    return session && session->options().hideMousePointerWhileTyping;
}

kit::ConnectionProfile testProfile()
{
    kit::ConnectionProfile profile("Pointer policy", kit::ConnectionKind::ssh,
                                   "pointer-policy.example.invalid", std::nullopt, "", "", 9600);
    kit::TerminalOptions options = profile.terminalOptions();
    options.hideMousePointerWhileTyping = true;
    profile.setTerminalOptions(options);
    return profile;
}

void setDraftPolicy(AppModel &model, bool hidePointer)
{
    model.updateDraft([hidePointer](kit::ConnectionProfile &draft) {
        kit::TerminalOptions options = draft.terminalOptions();
        options.hideMousePointerWhileTyping = hidePointer;
        draft.setTerminalOptions(options);
    });
}

void savedRoads(AppModel &model, const kit::ConnectionProfile &profile)
{
    require(survivesSaveLoadReload(model, profile), persistenceFailed);
    saveAsDefaultSettings(model, model.draft());
    const AppModel fresh;
    require(fresh.draft().terminalOptions().hideMousePointerWhileTyping, "Pointer Default Settings lost");
}

// The Local Terminal through a live Cancel and Apply, then a Restart after the draft changed
// again: the restarted session runs with what was applied last.
Task<> liveRoads(AppModel &model)
{
    model.localTerminal();
    const QPointer<TerminalSession> local = model.session();
    require(hidesPointer(local), "Local Terminal lost pointer policy");

    model.changeSettings();
    setDraftPolicy(model, false);
    model.cancelConfiguration();
    require(hidesPointer(local), "Live Cancel changed pointer policy");

    model.changeSettings();
    setDraftPolicy(model, false);
    model.applySettings();
    require(local && !hidesPointer(local) && !model.isReconfiguring(),
            "Live Apply did not disable pointer policy");

    model.changeSettings();
    setDraftPolicy(model, true);
    model.applySettings();
    local->stop();
    Task<> stopped = mousePresetWait(*local);
    co_await stopped;

    setDraftPolicy(model, false);
    model.reconnect();
    TerminalSession *restarted = model.session();
    require(restarted && restarted != local.data() && hidesPointer(restarted),
            "Restart did not retain captured pointer policy");
    restarted->stop();
    Task<> restartStopped = mousePresetWait(*restarted);
    co_await restartStopped;
}

// A serial Open of a device that does not exist: the helper names it and ends by itself.
Task<> openPointerOnMissingDevice(AppModel &model, kit::ConnectionProfile profile)
{
    Task<TerminalSession *> opening =
        openOnMissingDevice(model, std::move(profile), missingDevice, "Open lost pointer policy");
    TerminalSession *session = co_await opening;
    require(hidesPointer(session), "Open lost pointer policy");
    require(containsText(session->copy(true), "kestrune-pointer-nonexistent"),
            "Open lost missing-device diagnostic");
}

Task<> persistencePhase(AppModel &model)
{
    const kit::ConnectionProfile profile = testProfile();
    savedRoads(model, profile);
    Task<> live = liveRoads(model);
    co_await live;
    Task<> open = openPointerOnMissingDevice(model, profile);
    co_await open;
    printLine("PASS pointer Save/Load/reload/Default Settings/Open/Local Terminal/live Cancel/Apply/distinct "
              "captured Restart");
}

// The writer's log has exactly `writes` calls, else `failure`.
void requireWrites(const PointerLog &log, std::size_t writes, std::string_view failure)
{
    require(log.size() == writes, failure);
}

// A canvas of a session never launched, in no window, losing its focus.
void unrelatedCanvasLosesFocus()
{
    TerminalSession idle{kit::TerminalOptions()};
    SessionGridSource source(idle);
    TerminalCanvas canvas(source);
    sendFocusOut(canvas);
}

Task<> routingPhase(AppModel &model)
{
    TerminalSession &session =
        showFixture(model, kit::TerminalOptions(),
                    fixtureRequest(model, "/usr/bin/python3", {"-u", "-c", recorderScript}, "Pointer input"));
    Task<FixtureView> lookup =
        fixtureCanvas(model, session, "POINTER_READY", "Pointer raw PTY missing", true);
    const FixtureView view = co_await lookup;
    require(view.window->isActiveWindow() && view.window->focusWidget() == view.canvas,
            "Pointer synthetic input window not key");
    TerminalCanvas &canvas = *view.canvas;
    const std::shared_ptr<PointerLog> log = recordPointerWrites(canvas);

    sendKeyDownTo(canvas, characterEvent('x'));
    requireWrites(*log, 0, "Default policy hid pointer");
    kit::TerminalOptions options = session.options();
    options.hideMousePointerWhileTyping = true;
    options.controlShiftClipboardMode = kit::ClipboardShortcutMode::none;
    session.reconfigure(options);
    sendKeyDownTo(canvas, keyEvent(keyCode::c, modifier::control | modifier::shift));
    requireWrites(*log, 0, "Consumed clipboard shortcut hid pointer");
    sendKeyDownTo(canvas, keyEvent(keyCode::upArrow, modifier::numericPad | modifier::function));
    require(lastWriteWas(*log, true), "Arrow typing did not hide pointer");

    sendFocusOut(canvas);
    require(lastWriteWas(*log, false), "Focus loss did not restore pointer");
    sendFocusIn(canvas);
    canvas.commitText(QStringLiteral("λ"));
    require(lastWriteWas(*log, true), "Committed Unicode did not hide pointer");
    // The window's deactivation as Qt hands it to its children; the window itself stays active.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&canvas, &deactivate);
    require(lastWriteWas(*log, false), "Window focus loss did not restore pointer");
    canvas.commitText(QString());
    const std::size_t afterCommits = log->size();
    unrelatedCanvasLosesFocus();
    requireWrites(*log, afterCommits, "Unrelated terminal changed pointer owner");

    Task<bool> result =
        waitBounded({100, 20ms}, [&session] { return containsText(session.copy(true), "POINTER_BYTES_"); });
    co_await result;
    require(containsText(session.copy(true), expectedBytes), "Pointer policy changed raw input bytes");

    options.hideMousePointerWhileTyping = false;
    session.reconfigure(options);
    const std::size_t beforeEnd = log->size();
    session.stop();
    Task<> ended = mousePresetWait(session);
    co_await ended;
    sendKeyDownTo(canvas, characterEvent('z'));
    requireWrites(*log, beforeEnd, "Disabled or ended terminal hid pointer");
    printLine(
        "PASS native default/enabled routing, consumed shortcut, Unicode commit, focus restoration, owner "
        "isolation and exact raw PTY bytes with injected pointer writer");
}

Task<> pointerPolicyRun(AppModel &model)
{
    Task<> persistence = persistencePhase(model);
    co_await persistence;
    Task<> routing = routingPhase(model);
    co_await routing;
}

} // namespace

Task<> mousePointerChecks(AppModel &model, bool)
{
    co_await concludeSelftestScenario(model, pointerPolicyRun(model));
}

} // namespace app::verification
