/*
 * The "local-modes" snapshot suite: the local modes from a saved session to a running
 * pseudo-terminal. Save, Load and a reload keep them; a Local Terminal runs with them, refuses
 * them live and restarts with what it was opened with; each of the nine combinations reaches a
 * python3 line probe before it starts (its flags, the echo, delivery before Return, the line's
 * bytes); then the Terminal page with both pickers at each value in both appearances.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/draft_state_captures.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/terminalinput/local_modes.h"

#include "kit/base/profile_error.h"
#include "kit/records/connection_profile.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

// Reads its terminal's echo and canonical flags first thing, waits 0.5 s for input that
// arrives before Return, then reads byte by byte up to a line feed and prints the bytes in hex.
constexpr std::string_view lineProbe =
    R"(import os,termios,select; m=termios.tcgetattr(0); print('MODES_%d_%d_READY'%(bool(m[3]&termios.ECHO),bool(m[3]&termios.ICANON)),flush=True); early=bool(select.select([0],[],[],0.5)[0]); print('EARLY_%d'%early,flush=True); data=b''
while not data.endswith(b'\n'):
 data+=os.read(0,1)
print('RECEIVED_'+data.hex(),flush=True))";

constexpr std::string_view typedProbe = "ECHO_PROBE";
// "ECHO_PROBE" and the line feed the typed carriage return becomes.
constexpr std::string_view receivedLine = "RECEIVED_4543484f5f50524f42450a";
constexpr BoundedWait probeLineWait{100, 20ms};
constexpr std::array<std::int64_t, 3> localModeValues{localModeForceOn, localModeForceOff, localModeAuto};

constexpr char persistenceFailed[] = "Local modes Save/Load/reload failed";
constexpr char modesResized[] = "Local modes resized Configuration";

kit::ConnectionProfile savedModesProfile()
{
    kit::ConnectionProfile profile("Local modes", kit::ConnectionKind::ssh, "local-modes.example.invalid",
                                   std::nullopt, "", "", 9600);
    profile.setTerminalOptions(fixtureLocalModes());
    return profile;
}

bool runsWithFixtureModes(const TerminalSession *session)
{
    return session && session->options() == fixtureLocalModes();
}

// Refused while the session runs, and its options left as they were.
void liveEditRefused(TerminalSession &session)
{
    kit::TerminalOptions echoOff = session.options();
    echoOff.setValue(kit::TerminalValue::localecho, localModeForceOff);
    try {
        session.reconfigure(echoOff);
    } catch (const kit::ProfileError &) {
        require(runsWithFixtureModes(&session), "Live mode edit was accepted");
        return;
    }
    throw kit::ProfileError("Live mode edit was accepted");
}

Task<> stopAndWait(TerminalSession &session)
{
    session.stop();
    Task<> ended = mousePresetWait(session);
    co_await ended;
}

// A Local Terminal from the loaded draft, a refused live edit, Cancel, and a Restart past a draft
// without the modes.
Task<> localTerminalKeepsModes(AppModel &model)
{
    model.localTerminal();
    const QPointer<TerminalSession> local = model.session();
    require(runsWithFixtureModes(local), "Local Terminal lost modes");
    model.changeSettings();
    liveEditRefused(*local);
    model.cancelConfiguration();
    Task<> stopped = stopAndWait(*local);
    co_await stopped;

    model.updateDraft(
        [](kit::ConnectionProfile &draft) { draft.setTerminalOptions(kit::TerminalOptions()); });
    model.reconnect();
    const QPointer<TerminalSession> restarted = model.session();
    require(restarted && restarted != local && runsWithFixtureModes(restarted),
            "Restart lost captured local modes");
    Task<> restartStopped = stopAndWait(*restarted);
    co_await restartStopped;
    printLine("PASS saved local modes, Local Terminal, live rejection/Cancel and captured Restart");
}

// What the probe must show for one combination: echo and canonical mode are off only when
// forced off, and only line editing forced off delivers the probe before Return.
struct ProbeExpectation {
    std::string readyLine;
    std::string earlyLine;
    bool echoed;
};

ProbeExpectation probeExpectation(std::int64_t echo, std::int64_t edit)
{
    const auto flag = [](std::int64_t mode) { return mode == localModeForceOff ? "0" : "1"; };
    return {std::string("MODES_") + flag(echo) + "_" + flag(edit) + "_READY",
            std::string("EARLY_") + (edit == localModeForceOff ? "1" : "0"), echo != localModeForceOff};
}

// One combination in a window of its own, which stays with its ended session.
Task<> probeLocalModes(AppModel &model, std::int64_t echo, std::int64_t edit)
{
    const ProbeExpectation expected = probeExpectation(echo, edit);
    auto made = std::make_unique<TerminalSession>(withLocalModes(kit::TerminalOptions(), echo, edit));
    made->launch(pythonRequest(model, lineProbe, "Local modes"));
    const QPointer<TerminalSession> session = made.get();
    model.replace(std::move(made), nullptr);

    Task<> ready = waitForEngineText(*session, "READY", probeLineWait);
    co_await ready;
    require(session && containsText(engineText(session), expected.readyLine),
            "PTY modes not applied before exec");
    session->input(typedProbe);
    Task<> early = waitForEngineText(*session, "EARLY_", probeLineWait);
    co_await early;
    require(session && containsText(engineText(session), expected.earlyLine) &&
                containsText(engineText(session), typedProbe) == expected.echoed,
            "PTY echo or pre-Return buffering differs");
    session->input("\r");
    Task<> ended = mousePresetWait(*session);
    co_await ended;
    require(containsText(engineText(session), receivedLine), "PTY delivered different line bytes");
    printLine("PASS local PTY echo=" + std::to_string(echo) + " edit=" + std::to_string(edit) +
              ": initial modes, visible echo, pre-Return delivery and exact bytes");
}

std::vector<DraftState> pickerStates(const kit::ConnectionProfile &saved)
{
    std::vector<DraftState> states;
    for (const std::int64_t value : localModeValues) {
        kit::ConnectionProfile draft = saved;
        draft.setTerminalOptions(withLocalModes(draft.terminalOptions(), value, value));
        states.push_back({std::to_string(value), std::move(draft)});
    }
    return states;
}

Task<> localModeStages(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    const kit::ConnectionProfile saved = savedModesProfile();
    require(survivesSaveLoadReload(model, saved), persistenceFailed);
    Task<> local = localTerminalKeepsModes(model);
    co_await local;
    for (const std::int64_t echo : localModeValues)
        for (const std::int64_t edit : localModeValues) {
            Task<> probed = probeLocalModes(model, echo, edit);
            co_await probed;
        }
    Task<> captured = captureDraftStates(model, directory, "Terminal", "local-modes-", pickerStates(saved),
                                         {modesResized, modesResized}, true);
    co_await captured;
    model.disconnectAll();
}

} // namespace

Task<> localModesSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> stages = localModeStages(model, directory);
    co_await concludeSnapshotScenario(model, std::move(stages), "SNAPSHOT done " + directory);
}

} // namespace app::verification
