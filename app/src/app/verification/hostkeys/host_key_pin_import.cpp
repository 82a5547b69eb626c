/*
 * The Windows pinned-session import check (host_key_pin_import.h).
 */
#include "app/verification/hostkeys/host_key_pin_import.h"

#include "app/application/app_model.h"
#include "app/model/undo_registry.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/hostkeys/pinned_session_export.h"

#include "kit/files/private_session_file.h"

#include <algorithm>
#include <initializer_list>

namespace app::verification {

namespace {

using Profiles = std::vector<kit::ConnectionProfile>;

constexpr char existingHost[] = "existing.example.com";
constexpr char unsupportedPinHost[] = "unsupported-pin.example.com";
constexpr char cacheEntryName[] = "ed25519@22:cached.example.com";
constexpr char unsupportedPin[] = "PRIVATE_UNSUPPORTED_PIN";
constexpr std::string_view leakPrefix = "PRIVATE_";
constexpr char hostKeySection[] = "HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys";

constexpr char reviewFailed[] = "Windows pin review changed data/trust/processes or lost requirements";
constexpr char cancelFailed[] = "Windows pin review Cancel changed storage";
constexpr char undoUnavailable[] = "Windows pin import Undo unavailable";
constexpr char importLost[] = "Windows pin import/reload/archive lost requirements";
constexpr char undoFailed[] = "Windows pin import Undo failed";
constexpr char redoFailed[] = "Windows pin import Redo failed";
constexpr char sourceChanged[] = "Windows pin import changed its source";
constexpr char invalidOnlyChanged[] = "Unsupported-only Windows pin import changed data/processes";

RegistrySection unsupportedPinSession(std::string_view key)
{
    return {
        sessionSectionPath(key),
        {{"HostName", std::string(unsupportedPinHost)}, {"SSHManualHostKeys", std::string(unsupportedPin)}}};
}

// The pinned export, an empty line, the unusable session and the cache; no final line feed.
std::string mixedExport(const kit::ConnectionProfile &profile)
{
    const RegistrySection cache{hostKeySection, {{cacheEntryName, std::string("PRIVATE_CACHE_VALUE")}}};
    return windowsPinnedRegistry(profile) + "\n" +
           registryExport({unsupportedPinSession("Unsupported%20pin"), cache},
                          {.finalLineFeed = false, .header = false});
}

std::string invalidOnlyExport()
{
    return registryExport({unsupportedPinSession("Invalid")}, {.finalLineFeed = false});
}

bool someNoticeHas(const SessionImportPreview &preview, std::initializer_list<std::string_view> phrases)
{
    return std::ranges::any_of(preview.notices, [&](const kit::WindowsImportNotice &notice) {
        return std::ranges::all_of(phrases, [&](std::string_view phrase) {
            return notice.message.find(phrase) != std::string::npos;
        });
    });
}

// The pinned session offered with its pin as a requirement, the unusable one skipped, the cache
// named and none of the export's private values repeated; nothing saved or started.
void checkReview(const AppModel &model, const Profiles &before)
{
    const std::optional<SessionImportPreview> &preview = model.importPreview();
    require(preview && preview->archive.profiles().size() == 1 && preview->skippedCount == 1 &&
                !preview->notices.empty() && someNoticeHas(*preview, {"bypass", "required"}) &&
                someNoticeHas(*preview, {"1 exported host-key"}) &&
                !reportLeaks(reviewReport(preview->notices), leakPrefix) && model.connections() == before &&
                startedNothing(model),
            reviewFailed);
}

// The imported copy: found by name beside the existing session, with every connection option
// and its close-on-exit rule, since the connections that follow read a window that stays open.
kit::ConnectionProfile importedCopy(const Profiles &imported, const kit::ConnectionProfile &profile)
{
    const auto found = std::ranges::find(imported, profile.name, &kit::ConnectionProfile::name);
    require(found != imported.end() && imported.size() == 2 &&
                found->connectionOptions() == profile.connectionOptions() &&
                found->closeOnExit == profile.closeOnExit,
            importLost);
    return *found;
}

Task<kit::SessionArchive> reviewAndCancel(AppModel &model, const std::filesystem::path &file,
                                          const Profiles &before, const std::string &directory)
{
    model.showConfiguration(false);
    Task<> preview = previewForReview(model, file);
    co_await preview;
    checkReview(model, before);
    kit::SessionArchive reviewed = model.importPreview()->archive;
    Task<> captured = captureReviewPair(reviewSheet(model), directory, "pin-import-review");
    co_await captured;
    model.setImportPreview(std::nullopt);
    require(reloadStoredSessions().connections == before, cancelFailed);
    co_return reviewed;
}

struct Imported {
    Profiles sessions;
    kit::ConnectionProfile pinned;
};

// Keep Existing through the configuration window's undo registry, then a restart's reload, the
// sessions file, Undo and Redo.
Imported importWithUndo(AppModel &model, const kit::SessionArchive &reviewed, const Profiles &before,
                        const kit::ConnectionProfile &profile)
{
    UndoRegistry *undo = configurationUndo(model);
    require(undo, undoUnavailable);
    undo->removeAllActions();
    model.importSessions(reviewed, kit::SessionImportPolicy::keepExisting, undo);
    Imported imported{model.connections(), importedCopy(model.connections(), profile)};
    require(reloadStoredSessions().connections == imported.sessions, importLost);
    require(archiveRoundTrip(imported.sessions) == imported.sessions, importLost);
    undo->undo();
    require(model.connections() == before, undoFailed);
    undo->redo();
    require(model.connections() == imported.sessions &&
                reloadStoredSessions().connections == imported.sessions,
            redoFailed);
    return imported;
}

} // namespace

Task<kit::ConnectionProfile> windowsHostKeyPinImport(AppModel &model, kit::ConnectionProfile profile,
                                                     std::string directory)
{
    const std::filesystem::path file = model.dataFolder() / pinnedSessionsFile;
    const std::string written = mixedExport(profile);
    kit::PrivateSessionFile::write(written, file);
    const Profiles before{seedSavedSession(model, "Existing", existingHost)};
    Task<kit::SessionArchive> reviewing = reviewAndCancel(model, file, before, directory);
    const kit::SessionArchive reviewed = co_await reviewing;
    const Imported imported = importWithUndo(model, reviewed, before, profile);
    require(readSourceBack(file, written.size(), sourceChanged) == written, sourceChanged);

    kit::PrivateSessionFile::write(invalidOnlyExport(), file);
    Task<bool> refusing = previewRefused(model, file);
    const bool refused = co_await refusing;
    require(refused && !model.importPreview() && model.connections() == imported.sessions &&
                reloadStoredSessions().connections == imported.sessions && startedNothing(model),
            invalidOnlyChanged);
    printLine("PASS Windows pin mixed review/Cancel/import/reload/archive/Undo/Redo and invalid-only "
              "preservation; no connection/agent during import; exported cache ignored");
    co_return imported.pinned;
}

} // namespace app::verification
