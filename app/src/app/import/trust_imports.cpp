/*
 * TrustImports (trust_imports.h): the open dialog, the bounded read of the export, the two
 * previews over kit's decoders and trust stores, the approved imports and the host-key undo and
 * redo steps through the store's restore.
 */
#include "app/import/trust_imports.h"

#include "app/import/encoding_picker.h"
#include "app/model/configuration_state.h"
#include "app/model/undo_registry.h"
#include "app/session/host_trust_validation.h"
#include "app/ui/published.h"
#include "app/window/sheets/file_chooser.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/files/posix_file.h"
#include "kit/base/profile_error.h"
#include "kit/windows/windows_host_ca_import.h"
#include "kit/windows/windows_host_key_import.h"

#include <QFileDialog>
#include <QPointer>

#include <algorithm>

namespace app {

namespace {

constexpr std::size_t maximumExportBytes = 10'485'760;
constexpr char hostKeysBusy[] = "Finish the current review before importing host keys.";
constexpr char hostCAsBusy[] = "Finish the current review before importing host CAs.";
constexpr char hostKeysUnapproved[] =
    "Verify the fingerprints and explicitly approve the current trust review first.";
constexpr char keyNoLongerValid[] = "A reviewed key is no longer valid. Cancel and review again.";
constexpr char hostCAUnapproved[] = "Verify and approve the selected host CA in the current review.";
constexpr char trustUpdated[] = "Host-key trust import updated. Running connections are unchanged.";

const FileChooser hostKeysChooser{
    .purpose = FileChooser::Purpose::open,
    .title = "Import Host Keys",
    .message = "Choose a Windows Morva SshHostKeys Registry export. Verify fingerprints through a "
               "trusted source before approving trust. Existing keys will be kept.",
    .proposedName = "",
    .nameFilters = {"Windows Registry exports (*.reg)"},
};
const FileChooser hostCAsChooser{
    .purpose = FileChooser::Purpose::open,
    .title = "Import Host CAs",
    .message = "Choose a Windows Morva SshHostCAs Registry export. Verify the authority fingerprint "
               "and host scope before adding trust.",
    .proposedName = "",
    .nameFilters = {"Windows Registry exports (*.reg)"},
};

std::string readTrustExport(const std::filesystem::path &file)
{
    return kit::posix::readChosenFile(
        file, maximumExportBytes,
        {.unopenable = "Unable to read this Windows trust export.",
         .notRegular = "Choose a regular Windows trust export smaller than 10 MB.",
         .oversized = "Choose a regular Windows trust export smaller than 10 MB.",
         .tooLarge = "Choose a Windows trust export smaller than 10 MB."});
}

std::string importedCount(std::size_t count)
{
    return count == 1 ? "Imported 1 trusted host key."
                      : "Imported " + std::to_string(count) + " trusted host keys.";
}

} // namespace

TrustImports::TrustImports(ConfigurationState &state, Host host, QObject *parent)
    : QObject(parent), state_(state), host_(std::move(host))
{
}

void TrustImports::setHostKeyImportPreview(std::optional<HostKeyImportPreview> preview)
{
    emit objectWillChange();
    hostKeys_ = std::move(preview);
    state_.setHostKeyImportApproved(false);
    state_.setHostKeyImportLegacyDSAApproved(false);
    state_.setHostKeyImportError(std::nullopt);
    emit hostKeyImportPreviewChanged();
}

void TrustImports::setHostCAImportPreview(std::optional<HostCAImportPreview> preview)
{
    publish(*this, authorities_, std::move(preview), &TrustImports::hostCAImportPreviewChanged);
}

bool TrustImports::isBlocked() const
{
    return state_.isReconfiguring() || host_.hasSessionImport() || isReviewingWindowsTrust();
}

void TrustImports::chooseImportHostKeys()
{
    chooseWindowsTrustExport(hostKeysChooser, &TrustImports::previewImportHostKeys);
}

void TrustImports::chooseImportHostCAs()
{
    chooseWindowsTrustExport(hostCAsChooser, &TrustImports::previewImportHostCAs);
}

void TrustImports::chooseWindowsTrustExport(const FileChooser &chooser, Review review)
{
    if (isBlocked() || attachedSheet(host_.configurationWindow()))
        return;
    host_.showConfiguration();
    QWidget *window = host_.configurationWindow();
    if (!window)
        return;
    const EncodingPicker encoding = EncodingPicker::make();
    // The picker is the dialog's child, alive while the answer is handled.
    chooser.open(
        window,
        [imports = QPointer<TrustImports>(this), encoding, review](const std::string &path) {
            if (!imports)
                return;
            try {
                (imports->*review)(path, encoding.chosen());
            } catch (const std::exception &error) {
                imports->state_.setConnectionError(ConfigurationState::errorDescription(error));
            }
        },
        encoding.accessory);
}

void TrustImports::previewImportHostKeys(const std::filesystem::path &file,
                                         kit::WindowsSessionEncoding encoding)
{
    if (isBlocked())
        throw kit::ProfileError(hostKeysBusy);
    const auto decoded =
        kit::WindowsHostKeyImport::decode(readTrustExport(file), encoding, &validateImportedHostKey);
    kit::HostKeyTrustReview review = kit::HostKeyTrustStore(state_.storageDirectory()).review(decoded.keys);
    setHostKeyImportPreview(HostKeyImportPreview{
        .id = kit::Uuid::random(),
        .sourceName = file.filename().string(),
        .review = std::move(review),
        .notices = decoded.notices,
    });
    state_.setConnectionError(std::nullopt);
    state_.setHostKeyImportNotice(std::nullopt);
}

void TrustImports::previewImportHostCAs(const std::filesystem::path &file,
                                        kit::WindowsSessionEncoding encoding)
{
    if (isBlocked())
        throw kit::ProfileError(hostCAsBusy);
    const auto decoded =
        kit::WindowsHostCAImport::decode(readTrustExport(file), encoding, &validateImportedHostCA);
    std::vector<kit::HostCATrustRow> rows =
        kit::HostCATrustStore(state_.storageDirectory()).review(decoded.authorities);
    setHostCAImportPreview(HostCAImportPreview{
        .id = kit::Uuid::random(),
        .sourceName = file.filename().string(),
        .rows = std::move(rows),
        .notices = decoded.notices,
    });
    state_.setConnectionError(std::nullopt);
    state_.setHostKeyImportNotice(std::nullopt);
}

void TrustImports::importHostKeys(const kit::Uuid &previewID, bool approved, UndoRegistry *undo)
{
    if (!approved || !state_.hostKeyImportApproved() || !hostKeys_ || hostKeys_->id != previewID)
        throw kit::ProfileError(hostKeysUnapproved);
    const kit::HostKeyTrustReview &review = hostKeys_->review;
    if (!std::ranges::all_of(review.rows, [](const auto &row) { return validateImportedHostKey(row.key); }))
        throw kit::ProfileError(keyNoLongerValid);
    kit::HostKeyTrustChange change = kit::HostKeyTrustStore(state_.storageDirectory())
                                         .apply(review, true, state_.hostKeyImportLegacyDSAApproved());
    const std::size_t added = review.additions().size();
    registerTrustUndo(std::move(change), undo);
    setHostKeyImportPreview(std::nullopt);
    state_.setConnectionError(std::nullopt);
    state_.setHostKeyImportNotice(importedCount(added));
}

void TrustImports::registerTrustUndo(kit::HostKeyTrustChange change, UndoRegistry *undo)
{
    if (!undo)
        return;
    undo->registerUndo(undoActionName,
                       [imports = QPointer<TrustImports>(this), undo = QPointer<UndoRegistry>(undo), change] {
                           if (imports)
                               imports->restoreTrust(change, undo);
                       });
}

void TrustImports::restoreTrust(const kit::HostKeyTrustChange &change, UndoRegistry *undo)
{
    kit::HostKeyTrustChange inverse;
    try {
        inverse = kit::HostKeyTrustStore(state_.storageDirectory()).restore(change);
    } catch (const std::exception &error) {
        state_.setConnectionError(ConfigurationState::errorDescription(error));
        return;
    }
    // Performed as undo, this registers the redo step, and as redo the next undo step.
    registerTrustUndo(std::move(inverse), undo);
    state_.setConnectionError(std::nullopt);
    state_.setHostKeyImportNotice(trustUpdated);
}

void TrustImports::importHostCA(const kit::Uuid &previewID, const std::string &name, bool approved)
{
    if (!approved || !authorities_ || authorities_->id != previewID)
        throw kit::ProfileError(hostCAUnapproved);
    const auto row = std::ranges::find(authorities_->rows, name,
                                       [](const kit::HostCATrustRow &r) { return r.authority.name; });
    if (row == authorities_->rows.end())
        throw kit::ProfileError(hostCAUnapproved);
    kit::HostCATrustStore(state_.storageDirectory()).apply(*row, true, &validateImportedHostCA);
    // `name` may be the preview's own, which goes with it.
    std::string notice = "Imported trusted host CA " + name + ".";
    setHostCAImportPreview(std::nullopt);
    state_.setHostKeyImportNotice(std::move(notice));
}

} // namespace app
