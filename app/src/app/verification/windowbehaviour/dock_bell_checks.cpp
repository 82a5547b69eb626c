/*
 * The "dock-bell" self-test: the taskbar-attention option through Save, Load, a reload and
 * Default Settings into a Local Terminal, then real silent bells typed into its shell with every
 * window's three taskbar callbacks replaced by recorders: who asks for attention and when, and
 * which owner's request each activation, focus, stop, close or live change withdraws; a
 * duplicate and a Restart keep the running policy, and a missing serial device's ended window
 * asks for nothing.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto settle = 80ms;
const std::string missingDevice = "/dev/cu.kestrune-dock-bell-nonexistent";

// What every window's replaced callbacks share; held by each closure, so a closed window's
// callbacks never outlive it.
struct AttentionLog {
    bool applicationActive = true;
    std::vector<std::string> requestOwners; // request n is entry n - 1
    std::vector<int> cancelledRequests;

    int requests() const { return int(requestOwners.size()); }
    bool cancelled(int request) const
    {
        return std::ranges::find(cancelledRequests, request) != cancelledRequests.end();
    }
};
using SharedAttentionLog = std::shared_ptr<AttentionLog>;

void inject(TerminalWindowController &controller, const SharedAttentionLog &log, std::string owner)
{
    controller.applicationIsActive = [log] { return log->applicationActive; };
    controller.requestBellAttention = [log, owner] {
        log->requestOwners.push_back(owner);
        return log->requests();
    };
    controller.cancelBellAttention = [log](int request) { log->cancelledRequests.push_back(request); };
}

// One BEL rung by the session's shell, tagged so that only the printed line holds the marker.
Task<> bell(TerminalSession &session, std::string marker)
{
    session.input("printf '\\007DOCK_BELL_%s\\n' " + marker + "\r");
    Task<bool> shown = markerShown(session, "DOCK_BELL_" + marker, {100, 25ms});
    const bool printed = co_await shown;
    require(printed && session.isRunning(), "Real PTY bell/output missing: " + marker);
    co_await pause(settle);
}

TerminalOptionsChange attention(bool on)
{
    return [on](kit::TerminalOptions &options) { options.dockBounceOnBell = on; };
}

void reconfigureAttention(TerminalSession &session, bool on)
{
    kit::TerminalOptions options = session.options();
    options.dockBounceOnBell = on;
    session.reconfigure(options);
}

bool asksForAttention(const TerminalSession &session) { return session.options().dockBounceOnBell; }

kit::ConnectionProfile bellProfile()
{
    kit::ConnectionProfile profile("Taskbar bell", kit::ConnectionKind::ssh, "dock-bell.example.invalid",
                                   std::nullopt, "", "", 9600);
    kit::TerminalOptions options = profile.terminalOptions();
    options.dockBounceOnBell = true;
    options.setValue(kit::TerminalValue::beep, 0); // silent
    options.setFlag(kit::TerminalFlag::bellovl, false);
    profile.setTerminalOptions(options);
    return profile;
}

// Steps 1 to 4: the option saved, loaded, reloaded and made the defaults a Local Terminal opens with.
TerminalWindowController &savedRoadsToLocalTerminal(AppModel &model, const kit::ConnectionProfile &profile)
{
    require(survivesSaveLoadReload(model, profile), "Taskbar bell Save/Load/reload failed");
    saveAsDefaultSettings(model, model.draft());
    {
        const AppModel fresh;
        require(fresh.draft().terminalOptions().dockBounceOnBell, "Taskbar bell defaults lost");
    }
    model.localTerminal();
    TerminalWindowController *source = model.terminalController();
    require(source != nullptr, "Taskbar bell terminal missing");
    return *source;
}

// Steps 5 to 10: asked only while inactive, once per inactive period, withdrawn on activation.
Task<> inactivePeriods(TerminalWindowController &source, AttentionLog &log)
{
    TerminalSession &session = source.workspace().session();
    Task<> active = bell(session, "ACTIVE");
    co_await active;
    require(log.requests() == 0 && session.bellAttentionGeneration() != 0,
            "Active app requested attention or silent bell event was lost");
    log.applicationActive = false;
    Task<> inactive = bell(session, "INACTIVE");
    co_await inactive;
    require(log.requestOwners == std::vector<std::string>{"source"},
            "Inactive silent bell did not request informational attention");
    Task<> coalesced = bell(session, "COALESCED");
    co_await coalesced;
    require(log.requests() == 1, "Repeated inactive bells spammed attention");

    log.applicationActive = true;
    postApplicationState(Qt::ApplicationActive);
    require(log.cancelledRequests == std::vector<int>{1}, "App activation did not cancel owned request");
    log.applicationActive = false;
    source.refreshBellAttention();
    require(log.requests() == 1, "Old bell replayed after activation");
    Task<> newPeriod = bell(session, "NEW_PERIOD");
    co_await newPeriod;
    require(log.requests() == 2, "New inactive period did not request attention");
}

// Steps 11 to 16: live changes withdraw, Cancel changes nothing, no old bell is replayed.
Task<> liveChanges(AppModel &model, TerminalWindowController &source, AttentionLog &log)
{
    TerminalSession &session = source.workspace().session();
    reconfigureAttention(session, false);
    co_await pause(settle);
    require(log.cancelled(2), "Direct live disable did not cancel attention");
    reconfigureAttention(session, true);
    model.changeSettings();
    updateDraftOptions(model, attention(false));
    model.cancelConfiguration();
    settleWindowActivation();
    require(asksForAttention(session), "Live Cancel changed taskbar policy");

    applyLive(model, attention(false));
    settleWindowActivation();
    co_await pause(settle);
    require(!asksForAttention(session) && log.cancelled(2), "Live disable did not cancel attention");
    Task<> disabled = bell(session, "DISABLED");
    co_await disabled;
    require(log.requests() == 2, "Disabled policy requested attention");
    session.feed("\a");
    reconfigureAttention(session, true);
    co_await pause(settle);
    require(log.requests() == 2, "Enabling replayed a queued old bell");

    applyLive(model, attention(true));
    settleWindowActivation();
    Task<> reenabled = bell(session, "REENABLED");
    co_await reenabled;
    require(log.requests() == 3 && &source.workspace().session() == &session,
            "Live enable lost PTY or did not request attention");
}

// Steps 17 to 21: focus withdraws; a duplicate keeps the running policy and owns its request.
Task<> focusAndDuplicate(AppModel &model, TerminalWindowController &source, const SharedAttentionLog &log)
{
    source.windowDidBecomeKey();
    require(log->cancelled(3), "Terminal focus did not clear owned request");
    Task<> beforeDuplicate = bell(source.workspace().session(), "BEFORE_DUPLICATE");
    co_await beforeDuplicate;
    require(log->requests() == 4, "Focus-clear did not allow later bell");

    updateDraftOptions(model, attention(false));
    const bool duplicated = model.duplicateSession();
    settleWindowActivation();
    TerminalWindowController *duplicate = model.terminalController();
    require(duplicated && duplicate && duplicate != &source &&
                asksForAttention(duplicate->workspace().session()),
            "Duplicate lost captured taskbar policy");
    inject(*duplicate, log, "duplicate");
    TerminalSession &copy = duplicate->workspace().session();
    Task<> rung = bell(copy, "DUPLICATE");
    co_await rung;
    require(!log->requestOwners.empty() && log->requestOwners.back() == "duplicate",
            "Duplicate did not own its request");
    const int duplicateRequest = log->requests();
    copy.stop();
    Task<> ended = mousePresetWait(copy);
    co_await ended;
    co_await pause(settle);
    require(log->cancelled(duplicateRequest) && !log->cancelled(4),
            "Stopping duplicate cancelled source or lost its own cancellation");
    duplicate->window()->close();
    settleWindowActivation();
}

// Steps 22 to 26: stopping, a captured Restart and closing each withdraw the source's own request.
Task<> stopRestartAndClose(AppModel &model, TerminalWindowController &source, AttentionLog &log)
{
    model.activate(source);
    const QPointer<TerminalSession> stopped = &source.workspace().session();
    Task<> beforeStop = bell(*stopped, "BEFORE_STOP");
    co_await beforeStop;
    const int stopRequest = log.requests();
    require(!log.cancelled(stopRequest), "Source stop fixture has no pending request");
    stopped->stop();
    Task<> ended = mousePresetWait(*stopped);
    co_await ended;
    co_await pause(settle);
    require(log.cancelled(stopRequest), "Stop did not cancel source attention");

    updateDraftOptions(model, attention(false));
    model.reconnect();
    settleWindowActivation();
    TerminalSession &restarted = source.workspace().session();
    require(&restarted != stopped.data() && asksForAttention(restarted),
            "Captured Restart lost taskbar policy");
    const int beforeRestartBell = log.requests();
    co_await pause(settle);
    require(log.requests() == beforeRestartBell, "Restart replayed old attention");
    Task<> fresh = bell(restarted, "RESTARTED");
    co_await fresh;
    require(log.requests() == beforeRestartBell + 1, "Restart did not handle fresh bell");
    source.window()->close();
    require(log.cancelled(log.requests()), "Close left a pending attention request");
}

// Steps 28 to 30: a serial Open of a device that does not exist ends by itself and asks for
// nothing on a later bell.
Task<> endedWindow(AppModel &model, kit::ConnectionProfile profile, const SharedAttentionLog &log)
{
    profile.selectProtocol(kit::ConnectionKind::serial);
    profile.host = missingDevice;
    profile.closeOnExit = kit::CloseOnExit::never;
    const bool opened = model.connect(profile);
    settleWindowActivation();
    TerminalWindowController *ended = model.terminalController();
    require(opened && ended && asksForAttention(ended->workspace().session()), "Open lost taskbar policy");
    inject(*ended, log, "failed");
    TerminalSession &session = ended->workspace().session();
    Task<> exited = mousePresetWait(session);
    co_await exited;
    const int before = log->requests();
    session.feed("\a");
    co_await pause(settle);
    require(log->requests() == before && containsText(session.copy(true), "kestrune-dock-bell-nonexistent"),
            "Ended terminal requested attention or lost diagnostic");
    ended->window()->close();
}

Task<> dockBellRun(AppModel &model)
{
    const kit::ConnectionProfile profile = bellProfile();
    TerminalWindowController &source = savedRoadsToLocalTerminal(model, profile);
    const auto log = std::make_shared<AttentionLog>();
    inject(source, log, "source");
    Task<> periods = inactivePeriods(source, *log);
    co_await periods;
    Task<> live = liveChanges(model, source, *log);
    co_await live;
    Task<> duplicate = focusAndDuplicate(model, source, log);
    co_await duplicate;
    Task<> closing = stopRestartAndClose(model, source, *log);
    co_await closing;
    printLine("PASS saved/default/local/live/duplicate/captured Restart policy; real silent PTY bells; "
              "active/disabled/no-replay/coalescing; per-owner focus/activation/stop/close cancellation with "
              "injected taskbar callbacks");
    Task<> ended = endedWindow(model, profile, log);
    co_await ended;
}

} // namespace

Task<> dockBellChecks(AppModel &model, bool) { co_await concludeSelftestScenario(model, dockBellRun(model)); }

} // namespace app::verification
