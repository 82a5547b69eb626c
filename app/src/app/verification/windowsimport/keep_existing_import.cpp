/*
 * The shared steps of the single-session Windows imports (keep_existing_import.h).
 */
#include "app/verification/windowsimport/keep_existing_import.h"

#include "app/application/app_model.h"
#include "app/model/undo_registry.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"

#include <algorithm>

namespace app::verification {

bool someNoticeHas(const SessionImportPreview &preview, std::string_view phrase)
{
    return std::ranges::any_of(preview.notices, [&](const kit::WindowsImportNotice &notice) {
        return notice.message.find(phrase) != std::string::npos;
    });
}

bool someNoticeHasBoth(const SessionImportPreview &preview, std::string_view first, std::string_view second)
{
    return std::ranges::any_of(preview.notices, [&](const kit::WindowsImportNotice &notice) {
        return notice.message.find(first) != std::string::npos &&
               notice.message.find(second) != std::string::npos;
    });
}

const kit::ConnectionProfile *firstNamed(const Profiles &profiles, std::string_view name)
{
    const auto found = std::ranges::find(profiles, name, &kit::ConnectionProfile::name);
    return found == profiles.end() ? nullptr : &*found;
}

const kit::ConnectionProfile *defaultSettingsOf(const Profiles &profiles)
{
    const auto found = std::ranges::find_if(profiles, kit::SessionArchive::isDefaultSettings);
    return found == profiles.end() ? nullptr : &*found;
}

Task<kit::SessionArchive> checkedReview(AppModel &model, std::filesystem::path file,
                                        std::function<bool(const SessionImportPreview &)> holds,
                                        std::string failed)
{
    model.showConfiguration(false);
    Task<> preview = previewForReview(model, std::move(file));
    co_await preview;
    const std::optional<SessionImportPreview> &reviewed = model.importPreview();
    require(reviewed && holds(*reviewed), failed);
    co_return reviewed->archive;
}

Task<> captureAndCancel(AppModel &model, std::string directory, Profiles before, std::string failed,
                        std::string stem, PairCapture how)
{
    Task<> captured = captureAppearancePair(reviewSheet(model), std::move(directory), std::move(stem), how);
    co_await captured;
    model.setImportPreview(std::nullopt);
    require(reloadStoredSessions().connections == before, failed);
}

KeptImport importOnEmptiedUndo(AppModel &model, const kit::SessionArchive &reviewed,
                               const std::function<bool(const Profiles &)> &holds,
                               const KeepExistingSentences &sentences, kit::SessionImportPolicy policy)
{
    UndoRegistry *undo = configurationUndo(model);
    require(undo, sentences.undoUnavailable);
    undo->removeAllActions();
    model.importSessions(reviewed, policy, undo);
    KeptImport kept{*undo, model.connections()};
    require(holds(kept.imported), sentences.imported);
    return kept;
}

void undoThenRedo(AppModel &model, const KeptImport &kept, const Profiles &before,
                  const KeepExistingSentences &sentences, const std::function<bool()> &undone)
{
    kept.undo.undo();
    require(model.connections() == before && (!undone || undone()), sentences.undo);
    kept.undo.redo();
    require(model.connections() == kept.imported && reloadStoredSessions().connections == kept.imported,
            sentences.redo);
}

Profiles importKeepingExisting(AppModel &model, const kit::SessionArchive &reviewed, const Profiles &before,
                               const std::function<bool(const Profiles &)> &holds,
                               const KeepExistingSentences &sentences)
{
    const KeptImport kept = importOnEmptiedUndo(model, reviewed, holds, sentences);
    undoThenRedo(model, kept, before, sentences);
    return kept.imported;
}

Task<> refuseUnsupportedExport(AppModel &model, std::filesystem::path file, std::string variant,
                               Profiles imported, std::string accepted, std::string changed)
{
    writeRegistryExport(file, variant);
    Task<bool> refusing = previewRefused(model, file);
    const bool refused = co_await refusing;
    require(refused, accepted);
    require(model.connections() == imported && reloadStoredSessions().connections == imported, changed);
}

} // namespace app::verification
