/*
 * The Rlogin and Telnet preference imports (protocol_preference_imports.h) and their two suites.
 */
#include "app/verification/windowsimport/protocol_preference_imports.h"

#include "app/application/app_model.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/files/posix_file.h"

#include <algorithm>
#include <ranges>

namespace app::verification {

namespace {

constexpr char existingHost[] = "existing.example.com";
constexpr char invalidHost[] = "invalid.example.com";
constexpr char rloginLocalUser[] = "κ user | ;$'";
constexpr std::size_t rloginFieldCount = 17;
constexpr std::size_t rloginLocalUserField = 15;

// The Default Settings section of both mixed exports: no host, SSH, and the protocol's values.
RegistrySection defaultSettings(std::vector<RegistryValue> values)
{
    values.insert(values.begin(), {{"HostName", std::string()}, {"Protocol", std::string("ssh")}});
    return {sessionSectionPath("Default%20Settings"), std::move(values)};
}

RegistrySection invalidSession(std::string_view encodedName, std::vector<RegistryValue> values)
{
    values.insert(values.begin(), {"HostName", std::string(invalidHost)});
    return {sessionSectionPath(encodedName), std::move(values)};
}

std::string rloginMixedExport()
{
    const RegistrySection session{sessionSectionPath("Rlogin%20import"),
                                  {{"HostName", std::string("rlogin.example.com")},
                                   {"Protocol", std::string("rlogin")},
                                   {"UserName", std::string("remote-user")},
                                   {"LocalUserName", std::string(rloginLocalUser)},
                                   {"TerminalSpeed", std::string("57600,19200")}}};
    return registryExport(
        {session,
         defaultSettings({{"LocalUserName", std::string()}, {"TerminalSpeed", std::string("9600,19200")}}),
         invalidSession("Invalid%20Rlogin", {{"Protocol", std::string("rlogin")},
                                             {"TerminalSpeed", std::string("PRIVATE_RLOGIN_VALUE")}})},
        {.finalLineFeed = false});
}

// A dword where the local user name needs a string.
std::string rloginInvalidOnlyExport()
{
    return registryExport(
        {invalidSession("Only%20invalid", {{"Protocol", std::string("rlogin")}, {"LocalUserName", 1u}})},
        {.finalLineFeed = false});
}

std::string telnetMixedExport()
{
    const RegistrySection session{sessionSectionPath("Telnet%20import"),
                                  {{"HostName", std::string("telnet.example.com")},
                                   {"Protocol", std::string("telnet")},
                                   {"PassiveTelnet", 1u},
                                   {"RFCEnviron", 0u},
                                   {"TelnetKey", 1u}}};
    return registryExport(
        {session, defaultSettings({{"PassiveTelnet", 0u}, {"RFCEnviron", 1u}}),
         invalidSession("Invalid%20Telnet", {{"RFCEnviron", std::string("PRIVATE_TELNET_VALUE")}})},
        {.finalLineFeed = false});
}

// A string where passive negotiation needs a dword.
std::string telnetInvalidOnlyExport()
{
    return registryExport(
        {invalidSession("Only%20invalid", {{"PassiveTelnet", std::string("PRIVATE_TELNET_VALUE")}})},
        {.finalLineFeed = false});
}

bool rloginImported(const kit::ConnectionProfile &session)
{
    const kit::ConnectionOptions options = session.connectionOptions();
    return session.kind == kit::ConnectionKind::rlogin && session.username == "remote-user" &&
           options.rloginLocalUsername == rloginLocalUser && options.rloginTerminalSpeed == "57600";
}

// The empty local name is a choice of its own, not the absence of one.
bool rloginDormant(const kit::ConnectionProfile &draft)
{
    const kit::ConnectionOptions options = draft.connectionOptions();
    return options.rloginLocalUsername == "" && !options.rloginTerminalSpeed;
}

bool rloginActivated(const std::string &line)
{
    std::vector<std::string> fields;
    for (const auto field : std::views::split(line, '|'))
        fields.emplace_back(field.begin(), field.end());
    return fields.size() == rloginFieldCount && fields[rloginLocalUserField].empty();
}

bool telnetImported(const kit::ConnectionProfile &session)
{
    const kit::ConnectionOptions options = session.connectionOptions();
    return session.kind == kit::ConnectionKind::telnet && options.telnetPassive == true &&
           options.telnetRFCEnvironment == false;
}

bool telnetDormant(const kit::ConnectionProfile &draft)
{
    const kit::ConnectionOptions options = draft.connectionOptions();
    return options.telnetPassive == false && options.telnetRFCEnvironment == true;
}

// Passive negotiation off, the RFC environment on.
bool telnetActivated(const std::string &line) { return line.ends_with("|0|1"); }

std::optional<std::string> transportLine(const kit::ConnectionProfile &profile, kit::ConnectionKind kind)
{
    return profile.connectionOptions().transportOverrides(kind).encodedValue();
}

// The protocol's session and Default Settings offered with their notices, the invalid session
// left unechoed; nothing saved or started.
bool reviewHolds(const AppModel &model, const Profiles &before, const ProtocolPreferenceImport &row,
                 const SessionImportPreview &preview)
{
    return preview.archive.profiles().size() == 2 &&
           (!row.skippedCount || preview.skippedCount == *row.skippedCount) &&
           std::ranges::all_of(row.notices,
                               [&](std::string_view phrase) { return someNoticeHas(preview, phrase); }) &&
           !reportLeaks(reviewReport(preview.notices), row.marker) && model.connections() == before &&
           startedNothing(model);
}

Task<kit::SessionArchive> reviewAndCancel(AppModel &model, const std::filesystem::path &file,
                                          const Profiles &before, const std::string &directory,
                                          const ProtocolPreferenceImport &row)
{
    Task<kit::SessionArchive> reviewing = checkedReview(
        model, file,
        [&](const SessionImportPreview &preview) { return reviewHolds(model, before, row, preview); },
        std::string(row.sentences.review));
    kit::SessionArchive reviewed = co_await reviewing;
    kit::posix::createFolders(directory);
    Task<> cancelled = captureAndCancel(model, directory, before, std::string(row.sentences.cancel),
                                        std::string(row.captureStem));
    co_await cancelled;
    co_return reviewed;
}

bool importedHolds(const Profiles &imported, const ProtocolPreferenceImport &row)
{
    const kit::ConnectionProfile *session = firstNamed(imported, row.sessionName);
    return imported.size() == 3 && reloadStoredSessions().connections == imported && session &&
           row.importedHolds(*session) && archiveRoundTrip(imported) == imported;
}

// The stored Default Settings as a restart reads them: dormant while SSH, active once switched.
void checkDormantDefaults(const ProtocolPreferenceImport &row)
{
    kit::ConnectionProfile draft = reloadStoredSessions().draft;
    require(draft.kind == kit::ConnectionKind::ssh && row.dormantHolds(draft) &&
                !transportLine(draft, kit::ConnectionKind::ssh),
            row.sentences.dormant);
    draft.selectProtocol(row.kind);
    const std::optional<std::string> line = transportLine(draft, row.kind);
    require(line && row.activatedHolds(*line), row.sentences.activated);
}

// Keep Existing with Undo and Redo, then the Default Settings the import stored.
Profiles importWithUndo(AppModel &model, const kit::SessionArchive &reviewed, const Profiles &before,
                        const ProtocolPreferenceImport &row)
{
    const Profiles imported = importKeepingExisting(
        model, reviewed, before, [&](const Profiles &profiles) { return importedHolds(profiles, row); },
        row.sentences.keepExisting);
    checkDormantDefaults(row);
    return imported;
}

Task<> preferenceSuite(AppModel &model, const std::string &directory, const ProtocolPreferenceImport &row)
{
    Task<> scenario = importProtocolPreferences(model, directory, row);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace

const ProtocolPreferenceImport rloginPreferenceImport{
    .kind = kit::ConnectionKind::rlogin,
    .exportName = "Rlogin preferences.reg",
    .mixedExport = rloginMixedExport,
    .invalidOnlyExport = rloginInvalidOnlyExport,
    .captureStem = "rlogin-import-review",
    .sessionName = "Rlogin import",
    .skippedCount = 1,
    .notices = {"second input-speed component is not retained", "Explicit empty remains empty",
                "Not imported: TerminalSpeed"},
    .marker = "PRIVATE_RLOGIN_VALUE",
    .importedHolds = rloginImported,
    .dormantHolds = rloginDormant,
    .activatedHolds = rloginActivated,
    .sentences = {.review = "Rlogin migration review lost semantics/notices or changed store/processes",
                  .cancel = "Rlogin review Cancel changed storage",
                  .keepExisting = {.undoUnavailable = "Missing Rlogin migration Undo",
                                   .imported = "Rlogin migration import/reload/archive lost values",
                                   .undo = "Rlogin migration Undo failed",
                                   .redo = "Rlogin migration Redo failed"},
                  .dormant = "Dormant Rlogin defaults affected SSH or lost explicit empty",
                  .activated = "Explicit-empty default did not activate for Rlogin",
                  .invalidOnly = "Invalid-only Rlogin migration changed data/processes"},
    .passLine = "PASS native Rlogin mixed review/Cancel/import/reload/archive/Undo/Redo and invalid-only "
                "preservation; local/remote identity and first speed component retained, omitted "
                "other-protocol speed reported, dormant explicit-empty activates only for Rlogin; no "
                "connections/agents",
};

const ProtocolPreferenceImport telnetPreferenceImport{
    .kind = kit::ConnectionKind::telnet,
    .exportName = "Telnet preferences.reg",
    .mixedExport = telnetMixedExport,
    .invalidOnlyExport = telnetInvalidOnlyExport,
    .captureStem = "review",
    .sessionName = "Telnet import",
    .skippedCount = std::nullopt,
    .notices = {"apply only when Telnet is selected", "Not imported: TelnetKey"},
    .marker = "PRIVATE_TELNET_VALUE",
    .importedHolds = telnetImported,
    .dormantHolds = telnetDormant,
    .activatedHolds = telnetActivated,
    .sentences = {.review = "Telnet review lost notices/choices, leaked values or started processes",
                  .cancel = "Telnet import Cancel changed storage",
                  .keepExisting = {.undoUnavailable = "Telnet import Undo unavailable",
                                   .imported = "Telnet import/reload/archive lost preferences",
                                   .undo = "Telnet import Undo failed",
                                   .redo = "Telnet import Redo failed"},
                  .dormant = "Imported Default Settings lost inactive preferences or applied them to SSH",
                  .activated = "Imported dormant Telnet defaults did not activate after protocol selection",
                  .invalidOnly = "Invalid Telnet import changed data or started processes"},
    .passLine = "PASS Telnet mixed review/Cancel/import/reload/archive/Undo/Redo and invalid-only "
                "preservation; Default Settings retain dormant choices that activate only after Telnet "
                "selection; no terminals/agents or leaked values",
};

Task<> importProtocolPreferences(AppModel &model, std::string directory, const ProtocolPreferenceImport &row)
{
    const std::filesystem::path file = model.dataFolder() / row.exportName;
    writeRegistryExport(file, row.mixedExport());
    const Profiles before{seedSavedSession(model, "Existing", existingHost)};
    Task<kit::SessionArchive> reviewing = reviewAndCancel(model, file, before, directory, row);
    const kit::SessionArchive reviewed = co_await reviewing;
    const Profiles imported = importWithUndo(model, reviewed, before, row);

    writeRegistryExport(file, row.invalidOnlyExport());
    Task<bool> refusing = previewRefused(model, file);
    const bool refused = co_await refusing;
    require(refused && model.connections() == imported && reloadStoredSessions().connections == imported &&
                startedNothing(model),
            row.sentences.invalidOnly);
    printLine(row.passLine);
}

Task<> windowsRloginSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await preferenceSuite(model, directory, rloginPreferenceImport);
}

Task<> windowsTelnetSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await preferenceSuite(model, directory, telnetPreferenceImport);
}

} // namespace app::verification
