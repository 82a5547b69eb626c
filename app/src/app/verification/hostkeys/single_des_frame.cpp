/*
 * The single-DES scenario's frame and its entry (single_des_frame.h).
 */
#include "app/verification/hostkeys/single_des_frame.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/records/ssh_algorithm_orders.h"
#include "kit/trust/host_key_trust_store.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace app::verification {

namespace {

constexpr std::array<PolicyPageRow, 5> pageRows{{
    {"enabled", true, kit::ConnectionKind::ssh, "Enabled"},
    {"disabled", false, kit::ConnectionKind::ssh, "Disabled"},
    {"inherited", std::nullopt, kit::ConnectionKind::ssh, "Missing"},
    {"backend-order", true, kit::ConnectionKind::ssh, "InheritedOrder",
     &kit::ConnectionOptions::sshCipherOrder},
    {"nonssh", true, kit::ConnectionKind::raw, "Dormant"},
}};

bool logged(const kit::SessionEventLog &log, std::string_view label, std::string_view direction)
{
    const std::string encryption = std::string(direction) + " encryption";
    return std::ranges::any_of(log.events(), [&](const kit::SessionEvent &event) {
        return event.message.find(label) != std::string::npos &&
               event.message.find(encryption) != std::string::npos;
    });
}

Task<std::string> runSingleDES(AppModel &model, std::string directory)
{
    kit::posix::createFolders(directory);
    PinFixture fixture = readSingleDESFixture();
    const PolicyModes modes = policyModes(singleDESTarget);
    kit::ConnectionProfile profile = singleDESProfile(fixture);
    SingleDESRun run{model, std::move(directory), modes, std::move(fixture), std::move(profile)};
    run.sleep = sleepFor;
    if (modes.windows) {
        Task<ImportedProfiles> importing =
            windowsSSH2DESProfiles(model, run.templateProfile, run.directory, modes.layoutOnly);
        run.imported = co_await importing;
        singleDESImportCheck(run);
    }
    prepareHelperSessionsFolder(model.storageDirectory());
    if (!modes.layoutOnly) {
        Task<TerminalWindowController *> launching = singleDESFirstLaunch(run);
        TerminalWindowController *first = co_await launching;
        Task<> launches = singleDESLaunches(run, *first);
        co_await launches;
        Task<> warnings = singleDESWarnings(run);
        co_await warnings;
    }
    Task<> captures =
        captureDraftStates(model, run.directory, "Connection/SSH/Cipher", "des-",
                           singleDESPageStates(run.templateProfile, run.imported, modes.windows),
                           {"Missing Cipher Configuration", "DES resized Configuration"}, false, run.sleep);
    co_await captures;
    model.disconnectAll();
    co_return singleDESFinishLine(run.directory);
}

} // namespace

PinFixture readSingleDESFixture() { return readHostKeyFixture({missingDESFixture, missingDESFixture}); }

std::vector<std::string> singleDESFirstOrder()
{
    return preferredFirst("des", kit::SSHCipherOrder.identifiers());
}

std::vector<std::string> warnFirstOrder() { return preferredFirst("WARN", singleDESFirstOrder()); }

kit::ConnectionProfile singleDESProfile(const PinFixture &fixture)
{
    return policyProfile("Single DES", fixture, desMarker, &kit::ConnectionOptions::sshCipherOrder,
                         singleDESFirstOrder(), &kit::ConnectionOptions::ssh2DES);
}

kit::ConnectionProfile singleDESVariant(const SingleDESRun &run, std::string_view windowsName,
                                        const std::function<void(kit::ConnectionOptions &)> &change)
{
    if (run.modes.windows)
        return importedSession(run.imported, windowsName);
    kit::ConnectionProfile profile = run.templateProfile;
    kit::ConnectionOptions options = profile.connectionOptions();
    change(options);
    profile.setConnectionOptions(std::move(options));
    return profile;
}

std::string singleDESDefaults(bool singleDES)
{
    std::string text = "Present=1\nSSH2DES=";
    text += singleDES ? "1" : "0";
    text += "\nCipher=" + commaJoined(singleDESFirstOrder()) + "\n";
    return text;
}

void writeSingleDESDefaults(const SingleDESRun &run, bool singleDES)
{
    writeHelperDefaultSettings(run.model.storageDirectory(), singleDESDefaults(singleDES));
}

void requireTrustUntouched(const AppModel &model)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(
        model.storageDirectory() / kit::HostKeyTrustStore::trustFileName, error);
    require(status.type() == std::filesystem::file_type::not_found, desChangedTrust);
}

void judgeDESConnection(const kit::SessionEventLog &log, std::string_view label)
{
    for (const std::string_view direction : {"outbound", "inbound"})
        require(logged(log, label, direction),
                "Expected " + std::string(label) + " in " + std::string(direction));
    require(loggedDataRekey(log), "Missing DES post-rekey output");
}

Task<> singleDESCompleted(const SingleDESRun &run, TerminalWindowController &window, std::string label)
{
    Task<> ended = sshSessionWait(window, std::string(desMarker), true, run.sleep);
    co_await ended;
    judgeDESConnection(window.workspace().session().eventLog(), label);
    requireTrustUntouched(run.model);
}

std::vector<DraftState> singleDESPageStates(const kit::ConnectionProfile &templateProfile,
                                            const ImportedProfiles &imported, bool windows)
{
    return policyPageStates(pageRows, &kit::ConnectionOptions::ssh2DES, templateProfile, imported, windows);
}

std::string singleDESFinishLine(std::string_view directory)
{
    return "PASS saved SSH-2 single-DES; SNAPSHOT done " + std::string(directory);
}

Task<> ssh2DESSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = runSingleDES(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario));
}

} // namespace app::verification
