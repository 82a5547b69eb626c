/*
 * The import half of the Windows rekey suite (windows_rekey_import.h).
 */
#include "app/verification/windowsimport/windows_rekey_import.h"

#include "app/application/app_model.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include <algorithm>

namespace app::verification::windows_rekey {

namespace {

constexpr std::size_t importedSessions = 6;
constexpr std::size_t skippedSessions = 2;
// Data, Disabled, Time, Default Settings and Dormant carry a limit; Missing carries none.
constexpr std::size_t explainedSessions = 5;
constexpr std::string_view invalidMarker = "PRIVATE_REKEY_VALUE";
constexpr char exportName[] = "Rekey limits.reg";

constexpr char reviewFailed[] = "Rekey review mutated data/processes or lost sanitized semantics";
constexpr char dormantTooEarly[] = "Dormant Default Settings activated too early";
constexpr char invalidOnlyChanged[] = "Invalid-only rekey import changed data or started processes";

const KeepExistingSentences importSentences{"Rekey import Undo unavailable",
                                            "Rekey replacement/reload/archive failed",
                                            "Rekey Undo lost native inheritance", "Rekey Redo failed"};

RegistryValue minutes(std::uint32_t value) { return {"RekeyTime", value}; }
RegistryValue data(std::string value) { return {"RekeyBytes", std::move(value)}; }

std::string remoteCommand(std::string_view delay)
{
    std::string command = "head -c 98304 /dev/zero; sleep ";
    command += delay;
    command += "; printf 'MIGRATED_%s_OK\\n' REKEY";
    return command;
}

std::string invalidSection(const LoginFixture &fixture)
{
    return section(fixture, "Invalid", {data(std::string(invalidMarker))}, "ssh", "0.6");
}

std::size_t rekeyNoticeCount(const SessionImportPreview &preview)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(preview.notices, [](const kit::WindowsImportNotice &notice) {
            return notice.message.find("RekeyTime/RekeyBytes") != std::string::npos;
        }));
}

bool reviewHolds(const AppModel &model, const SessionImportPreview &preview, const Profiles &before)
{
    return preview.archive.profiles().size() == importedSessions && preview.skippedCount == skippedSessions &&
           rekeyNoticeCount(preview) == explainedSessions &&
           someNoticeHasBoth(preview, "0 disables", "SSH → Kex") &&
           !reportLeaks(reviewReport(preview.notices), invalidMarker) && model.connections() == before &&
           startedNothing(model);
}

// Replace Existing put the export's "Data" in place of the seeded one, keeping its identifier.
bool replacedInPlace(const Profiles &imported, const kit::ConnectionProfile &seeded)
{
    const kit::ConnectionProfile *replaced = firstNamed(imported, "Data");
    return imported.size() == importedSessions && reloadStoredSessions().connections == imported &&
           replaced && replaced->id == seeded.id && archiveRoundTrip(imported) == imported;
}

// The stored raw Default Settings keep "16K" as written but hand it on only once SSH is chosen.
void checkDormantDefaults()
{
    kit::ConnectionProfile draft = reloadStoredSessions().draft;
    const kit::ConnectionOptions stored = draft.connectionOptions();
    require(draft.kind == kit::ConnectionKind::raw && stored.sshRekeyData == "16K" &&
                !stored.transportOverrides(kit::ConnectionKind::raw).sshRekeyData,
            dormantTooEarly);
    draft.selectProtocol(kit::ConnectionKind::ssh);
    require(draft.connectionOptions().transportOverrides(kit::ConnectionKind::ssh).sshRekeyData == "16K",
            "Default Settings failed to activate after SSH selection");
}

// Without a stored Default Settings entry a fresh draft carries no data limit of its own.
bool nativeInheritance() { return !reloadStoredSessions().draft.connectionOptions().sshRekeyData; }

} // namespace

LoginFixture readFixture()
{
    static const LoginFixtureRefusals refusals{{missingFixture, missingFixture, invalidFixture},
                                               invalidFixture};
    return readLoginFixture("APP_CONNECTION_FIXTURE_INFO", refusals);
}

std::string section(const LoginFixture &fixture, std::string_view name,
                    const std::vector<RegistryValue> &rekey, std::string_view kind, std::string_view delay)
{
    RegistrySection body{sessionSectionPath(name),
                         {{"HostName", std::string("127.0.0.1")}, {"Protocol", std::string(kind)}}};
    if (kind == "ssh")
        body.values.insert(body.values.end(), {{"PortNumber", std::uint32_t(fixture.port)},
                                               {"UserName", std::string("test")},
                                               {"PublicKeyFile", fixture.privateKeyPath},
                                               {"SSHManualHostKeys", fixture.fingerprint},
                                               {"TryAgent", 0u},
                                               {"NoPTY", 1u},
                                               {"RemoteCommand", remoteCommand(delay)}});
    body.values.push_back({"CloseOnExit", 0u});
    std::string text = "\n";
    text += registryExport({body}, {.header = false});
    for (const RegistryValue &value : rekey) {
        text += registryValueLine(value);
        if (&value != &rekey.back())
            text += '\n';
    }
    text += '\n';
    return text;
}

std::string rekeyLimitsExport(const LoginFixture &fixture)
{
    std::string text(registryHeaderLine);
    text += '\n';
    text += section(fixture, "Data", {minutes(0), data("16k")}, "ssh", "0.6");
    text += section(fixture, "Disabled", {minutes(0), data("0")}, "ssh", "0.6");
    text += section(fixture, "Time", {minutes(1), data("0")}, "ssh", "64");
    text += section(fixture, "Missing", {}, "ssh", "0.6");
    text += section(fixture, "Default%20Settings", {minutes(0), data("16K")}, "raw", "");
    text += section(fixture, "Dormant", {minutes(0), data("1m")}, "telnet", "");
    text += invalidSection(fixture);
    text += section(fixture, "InvalidTime", {minutes(0xffffffffu)}, "ssh", "0.6");
    return text;
}

std::string invalidOnlyExport(const LoginFixture &fixture)
{
    std::string text(registryHeaderLine);
    text += '\n';
    text += invalidSection(fixture);
    return text;
}

Task<Profiles> importRekeyLimits(AppModel &model, std::string directory, LoginFixture fixture)
{
    makeSnapshotFolder(directory);
    const std::filesystem::path file = model.dataFolder() / exportName;
    const std::string written = rekeyLimitsExport(fixture);
    writeRegistryExport(file, written);
    const kit::ConnectionProfile seeded = seedSavedSession(model, "Data", "rekey.example.com");
    const Profiles before{seeded};

    Task<kit::SessionArchive> reviewing = checkedReview(
        model, file, [&](const SessionImportPreview &preview) { return reviewHolds(model, preview, before); },
        reviewFailed);
    const kit::SessionArchive reviewed = co_await reviewing;
    Task<> cancelling = captureAndCancel(model, directory, before, "Rekey import Cancel changed store",
                                         "windows-rekey-review");
    co_await cancelling;

    const KeptImport kept = importOnEmptiedUndo(
        model, reviewed, [&](const Profiles &imported) { return replacedInPlace(imported, seeded); },
        importSentences, kit::SessionImportPolicy::replaceExisting);
    checkDormantDefaults();
    undoThenRedo(model, kept, before, importSentences, nativeInheritance);
    const std::string changed = "Rekey migration modified source";
    require(readSourceBack(file, written.size(), changed) == written, changed);

    Task<> refusing = refuseUnsupportedExport(model, file, invalidOnlyExport(fixture), kept.imported,
                                              invalidOnlyChanged, invalidOnlyChanged);
    co_await refusing;
    require(startedNothing(model), invalidOnlyChanged);
    printLine("PASS rekey mixed review/Cancel/replacement identity/import/reload/archive/Undo/Redo/source "
              "preservation/invalid-only; dormant defaults and native inheritance; import opens no process");
    co_return kept.imported;
}

} // namespace app::verification::windows_rekey
