/*
 * The pinned host-key scenario and its entry (host_key_pin_snapshots.h).
 */
#include "app/verification/hostkeys/host_key_pin_snapshots.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/hostkeys/host_key_pin_checks.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/verification/hostkeys/host_key_pin_import.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"

#include <cstdlib>
#include <string_view>

namespace app::verification {

namespace {

constexpr char remoteCommand[] = "printf 'PIN_%s_OK\\n' COMMAND";

bool switchedOn(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && std::string_view(value) == "1";
}

Task<> captureHostKeyPage(PinRun &run, const std::string &directory)
{
    run.model.showConfiguration(false);
    run.model.setDraft(withPins(run.profile, run.fixture.fingerprint));
    run.model.setCategory("Connection/SSH/Host keys");
    Task<> pair =
        captureAppearancePair(run.model.configurationWindow(), directory, "pins",
                              PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt}, run.sleep);
    co_await pair;
}

Task<> runPinScenario(AppModel &model, std::string directory)
{
    PinFixture fixture = readPinFixture();
    kit::posix::createFolders(directory);
    std::string decoy = decoyPin();
    require(decoy != fixture.fingerprint, "Pin fixture collision");
    kit::ConnectionProfile profile = pinnedProfile(fixture, decoy + "\n" + fixture.fingerprint);
    const bool windows = switchedOn("APP_VERIFY_WINDOWS_PINS");
    if (windows) {
        Task<kit::ConnectionProfile> imported = windowsHostKeyPinImport(model, std::move(profile), directory);
        profile = co_await imported;
        if (switchedOn("APP_VERIFY_WINDOWS_PINS_REVIEW_ONLY"))
            co_return;
    }
    PinRun run{model, std::move(fixture), std::move(decoy), std::move(profile), sleepFor, windows};
    Task<> matching = checkMatchingPin(run);
    co_await matching;
    Task<> sftp = checkPinnedSFTP(run);
    co_await sftp;
    Task<> mismatched = checkMismatchedPin(run);
    co_await mismatched;
    Task<> captured = captureHostKeyPage(run, directory);
    co_await captured;
    for (const auto &window : model.terminalWindows())
        window->workspace().session().stop();
}

} // namespace

kit::ConnectionProfile pinnedProfile(const PinFixture &fixture, const std::string &pins)
{
    kit::ConnectionProfile profile("Pinned server", kit::ConnectionKind::ssh, "127.0.0.1", fixture.port,
                                   "test", fixture.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.hostKeyPinsText = pins;
    options.sshSessionMode = kit::SSHSessionMode::command;
    options.allocatePTY = false;
    options.remoteCommand = remoteCommand;
    profile.setConnectionOptions(std::move(options));
    return profile;
}

Task<> hostKeyPinSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runPinScenario(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
