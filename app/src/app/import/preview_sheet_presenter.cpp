/*
 * PreviewSheetPresenter and presentTrustImportSheets (preview_sheet_presenter.h).
 */
#include "app/import/preview_sheet_presenter.h"

#include "app/import/host_ca_import_view.h"
#include "app/import/host_key_import_view.h"
#include "app/import/trust_imports.h"

#include <QDialog>
#include <QWidget>

namespace app {

PreviewSheetPresenter::PreviewSheetPresenter(Preview preview, QWidget *content)
    : QObject(content), preview_(std::move(preview)), content_(content)
{
}

void PreviewSheetPresenter::follow()
{
    const std::optional<kit::Uuid> current = preview_.currentID();
    if (sheet_ && current != shownID_) {
        QDialog *old = sheet_;
        sheet_ = nullptr;
        shownID_.reset();
        if (old->isVisible()) // a sheet that ended by itself is closing already
            old->done(QDialog::Rejected);
    }
    if (current && !sheet_) {
        sheet_ = preview_.makeSheet(content_->window());
        shownID_ = current;
        connect(sheet_, &QDialog::finished, this, [this, id = *current] { ended(id); });
        connect(sheet_, &QDialog::finished, sheet_, &QObject::deleteLater);
        sheet_->open();
    }
}

void PreviewSheetPresenter::ended(const kit::Uuid &id)
{
    if (preview_.currentID() == id)
        preview_.clear();
}

void presentTrustImportSheets(TrustImports &imports, ConfigurationState &state, UndoRegistry &undo,
                              QWidget *content)
{
    auto *hostKeys = new PreviewSheetPresenter(
        {.currentID = [&imports]() -> std::optional<kit::Uuid> {
             const auto &preview = imports.hostKeyImportPreview();
             return preview ? std::optional(preview->id) : std::nullopt;
         },
         .makeSheet = [&imports, &state, &undo](QWidget *window) -> QDialog * {
             return new HostKeyImportView(imports, state, *imports.hostKeyImportPreview(), &undo, window);
         },
         .clear = [&imports] { imports.setHostKeyImportPreview(std::nullopt); }},
        content);
    QObject::connect(&imports, &TrustImports::hostKeyImportPreviewChanged, hostKeys,
                     &PreviewSheetPresenter::follow);
    auto *authorities = new PreviewSheetPresenter(
        {.currentID = [&imports]() -> std::optional<kit::Uuid> {
             const auto &preview = imports.hostCAImportPreview();
             return preview ? std::optional(preview->id) : std::nullopt;
         },
         .makeSheet = [&imports](QWidget *window) -> QDialog * {
             return new HostCAImportView(imports, *imports.hostCAImportPreview(), window);
         },
         .clear = [&imports] { imports.setHostCAImportPreview(std::nullopt); }},
        content);
    QObject::connect(&imports, &TrustImports::hostCAImportPreviewChanged, authorities,
                     &PreviewSheetPresenter::follow);
    hostKeys->follow();
    authorities->follow();
}

} // namespace app
