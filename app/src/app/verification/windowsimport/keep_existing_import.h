/*
 * The steps shared by the Windows import scenarios that add reviewed sessions beside a seeded
 * "Existing": the review checked, its sheet captured light and dark, Cancel proven by a reload,
 * the Keep Existing import on the configuration window's emptied undo registry checked, undone
 * and redone, and an unsupported export refused with storage as it was. Each scenario supplies
 * its own facts and sentences.
 */
#pragma once

#include "app/import/session_import_preview.h"
#include "app/tasks/task.h"
#include "app/verification/core/snapshot_passes.h"

#include "kit/records/connection_profile.h"
#include "kit/records/session_archive.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;
class UndoRegistry;

namespace verification {

using Profiles = std::vector<kit::ConnectionProfile>;

// Whether some notice's message contains the phrase.
bool someNoticeHas(const SessionImportPreview &preview, std::string_view phrase);
// Whether one notice's message contains both phrases.
bool someNoticeHasBoth(const SessionImportPreview &preview, std::string_view first, std::string_view second);

// The first session of that name, or none.
const kit::ConnectionProfile *firstNamed(const Profiles &profiles, std::string_view name);
// The Default Settings entry, or none.
const kit::ConnectionProfile *defaultSettingsOf(const Profiles &profiles);

// The configuration window brought forward, then `file` previewed: a preview must be set and
// hold what `holds` says, else ProfileError(failed). Answers the reviewed archive; the review
// stays open.
Task<kit::SessionArchive> checkedReview(AppModel &model, std::filesystem::path file,
                                        std::function<bool(const SessionImportPreview &)> holds,
                                        std::string failed);

// The open review's sheet captured as directory/<stem>-light.png and <stem>-dark.png (focus not
// required unless `how` says so), then the review dropped: storage must still hold `before`
// alone, else ProfileError(failed).
Task<> captureAndCancel(AppModel &model, std::string directory, Profiles before, std::string failed,
                        std::string stem = "review", PairCapture how = {});

// The failure sentences of the import steps, as each scenario words them.
struct KeepExistingSentences {
    std::string_view undoUnavailable;
    std::string_view imported;
    std::string_view undo;
    std::string_view redo;
};

// The reviewed archive imported with Keep Existing on the configuration window's emptied undo
// registry; the saved sessions then must hold what `holds` says. Undo must bring back `before`,
// Redo the imported list in storage too. Answers the imported list.
Profiles importKeepingExisting(AppModel &model, const kit::SessionArchive &reviewed, const Profiles &before,
                               const std::function<bool(const Profiles &)> &holds,
                               const KeepExistingSentences &sentences);

// The same in two steps, for a scenario that does more between them: the import and its check,
// answering the registry that holds its undo action and the imported list (with Keep Existing
// unless `policy` says otherwise)...
struct KeptImport {
    UndoRegistry &undo;
    Profiles imported;
};
KeptImport importOnEmptiedUndo(AppModel &model, const kit::SessionArchive &reviewed,
                               const std::function<bool(const Profiles &)> &holds,
                               const KeepExistingSentences &sentences,
                               kit::SessionImportPolicy policy = kit::SessionImportPolicy::keepExisting);
// ...then Undo and Redo on that registry; after Undo, `undone` (when given) must hold too.
void undoThenRedo(AppModel &model, const KeptImport &kept, const Profiles &before,
                  const KeepExistingSentences &sentences, const std::function<bool()> &undone = {});

// `variant` written over `file`: its preview must be refused (else ProfileError(accepted)) and
// storage must still hold `imported` (else ProfileError(changed)).
Task<> refuseUnsupportedExport(AppModel &model, std::filesystem::path file, std::string variant,
                               Profiles imported, std::string accepted, std::string changed);

} // namespace verification
} // namespace app
