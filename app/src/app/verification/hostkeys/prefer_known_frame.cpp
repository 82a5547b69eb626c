/*
 * The prefer-known-host-keys scenario's frame and its entry (prefer_known_frame.h).
 */
#include "app/verification/hostkeys/prefer_known_frame.h"

#include "app/application/app_model.h"
#include "app/session/helper_storage_folder.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/hostkeys/host_key_cache_import.h"
#include "app/verification/core/host_key_question.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/files/private_session_file.h"
#include "kit/records/ssh_algorithm_orders.h"
#include "kit/trust/host_key_trust_store.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait endRounds{300, 20ms};
// What the session logs as it takes the helper's host-key question.
constexpr std::string_view hostKeyQuestionLogged = "SSH host-key verification requested";

constexpr std::array<PolicyPageRow, 4> pageRows{{
    {"enabled", true, kit::ConnectionKind::ssh, "Enabled"},
    {"disabled", false, kit::ConnectionKind::ssh, "Disabled"},
    {"inherited", std::nullopt, kit::ConnectionKind::ssh, "Missing",
     &kit::ConnectionOptions::sshHostKeyOrder},
    {"nonssh", true, kit::ConnectionKind::raw, "Dormant"},
}};

// The length of the line separator at `at`, 0 when there is none: the ASCII ones and the UTF-8
// forms of NEL, LS and PS.
std::size_t separatorAt(std::string_view text, std::size_t at)
{
    constexpr std::string_view wide[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    if (std::string_view("\n\v\f\r").find(text[at]) != std::string_view::npos)
        return 1;
    for (const std::string_view separator : wide)
        if (text.substr(at).starts_with(separator))
            return separator.size();
    return 0;
}

std::size_t nonEmptyLines(std::string_view text)
{
    std::size_t lines = 0;
    bool inLine = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t separator = separatorAt(text, at);
        if (separator == 0 && !inLine)
            ++lines;
        inLine = separator == 0;
        at += separator == 0 ? 1 : separator;
    }
    return lines;
}

Task<std::string> runPreferKnown(AppModel &model, std::string directory)
{
    kit::posix::createFolders(directory);
    PreferKnownFixture fixture = readPreferKnownFixture();
    SeededTrust trust = seedPreferKnownTrust(model, fixture.cachedKey);
    kit::ConnectionProfile profile = preferKnownProfile(fixture);
    const PolicyModes modes = policyModes(preferKnownTarget);
    PreferKnownRun run{
        model, std::move(directory), modes, std::move(fixture), std::move(trust), std::move(profile)};
    run.sleep = sleepFor;
    if (modes.windows) {
        Task<ImportedProfiles> importing =
            windowsPreferKnownProfiles(model, run.profile, run.directory, modes.layoutOnly);
        run.imported = co_await importing;
        Task<> checked = preferKnownImportCheck(run);
        co_await checked;
    }
    if (!modes.layoutOnly) {
        Task<> connections = preferKnownConnections(run);
        co_await connections;
    }
    Task<> captures =
        captureDraftStates(model, run.directory, "Connection/SSH/Host keys", "known-",
                           preferKnownPageStates(run.profile, run.imported, modes.windows),
                           {"Missing Configuration", "Policy resized Configuration"}, false, run.sleep);
    co_await captures;
    model.disconnectAll();
    co_return preferKnownFinishLine(run.directory);
}

} // namespace

bool cachedKeyFits(std::string_view cachedKey, std::int64_t port)
{
    const std::string prefix = "rsa2@" + std::to_string(port) + ":127.0.0.1 ";
    return cachedKey.starts_with(prefix) && cachedKey.size() <= cachedKeyLimit &&
           nonEmptyLines(cachedKey) == 1;
}

PreferKnownFixture readPreferKnownFixture()
{
    HostKeyFixtureFile read = readHostKeyFixtureFile({missingPreferKnownFixture, missingPreferKnownFixture});
    PreferKnownFixture fixture{std::move(read.fixture),
                               read.file.fields().required<std::string>("cachedKey")};
    require(cachedKeyFits(fixture.cachedKey, fixture.login.port), invalidFixtureCache);
    return fixture;
}

std::vector<std::string> preferKnownHostKeyOrder()
{
    return preferredFirst("ed25519", preferredFirst("rsa", kit::SSHHostKeyOrder.identifiers()));
}

kit::ConnectionProfile preferKnownProfile(const PreferKnownFixture &fixture)
{
    return policyProfile("Prefer known", fixture.login, preferKnownMarker,
                         &kit::ConnectionOptions::sshHostKeyOrder, preferKnownHostKeyOrder(),
                         &kit::ConnectionOptions::sshPreferKnownHostKeys);
}

SeededTrust seedPreferKnownTrust(const AppModel &model, std::string cachedKey)
{
    SeededTrust seeded{model.storageDirectory() / kit::HostKeyTrustStore::trustFileName,
                       std::move(cachedKey)};
    prepareHelperStorageFolder(model.storageDirectory());
    kit::PrivateSessionFile::write(seeded.bytes, seeded.file);
    return seeded;
}

std::vector<DraftState> preferKnownPageStates(const kit::ConnectionProfile &profile,
                                              const ImportedProfiles &imported, bool windows)
{
    return policyPageStates(pageRows, &kit::ConnectionOptions::sshPreferKnownHostKeys, profile, imported,
                            windows);
}

void requireSeededTrust(const PreferKnownRun &run)
{
    require(scenarioFileBytes(run.trust.file) == run.trust.bytes, "Policy changed trust cache");
}

bool askedAboutHostKey(const kit::SessionEventLog &log)
{
    return std::ranges::any_of(log.events(), [](const kit::SessionEvent &event) {
        return event.message.find(hostKeyQuestionLogged) != std::string::npos;
    });
}

Task<> awaitSessionEnd(const PreferKnownRun &run, const TerminalWindowController &window)
{
    Task<bool> ended = waitBounded(
        endRounds, [&window] { return !window.workspace().session().isRunning(); }, run.sleep);
    co_await ended;
}

bool endedWithoutMarker(const TerminalWindowController &window)
{
    const TerminalSession &session = window.workspace().session();
    return !session.isRunning() && engineText(session).find(preferKnownMarker) == std::string::npos;
}

Task<> preferKnownCompleted(const PreferKnownRun &run, TerminalWindowController &window)
{
    Task<> ended = sshSessionWait(window, std::string(preferKnownMarker), true, run.sleep);
    co_await ended;
    require(exchanged(window), "Missing post-rekey traffic");
    requireSeededTrust(run);
}

Task<> preferKnownOrdinaryEd(const PreferKnownRun &run, kit::ConnectionProfile profile)
{
    TerminalWindowController &window = launchFixtureSession(run.model, profile, "Prefer-known launch failed");
    Task<HostKeyQuestion> asking = awaitHostKeyQuestion(window, run.sleep);
    const HostKeyQuestion question = co_await asking;
    require(question.asksAbout("ed25519"), "Uncached Ed25519 not selected or trust bypassed");
    pressSheetButton(*question.alert, connectOnceButton);
    Task<> completed = preferKnownCompleted(run, window);
    co_await completed;
}

std::string preferKnownFinishLine(std::string_view directory)
{
    return "PASS prefer-known policy; SNAPSHOT done " + std::string(directory);
}

Task<> preferKnownHostKeysSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<std::string> scenario = runPreferKnown(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario));
}

} // namespace app::verification
