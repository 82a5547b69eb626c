/*
 * PreviewSheetPresenter: one window-modal review sheet per published preview on the
 * configuration window. A new preview replaces the sheet, a cleared one closes it, and a sheet
 * that ends by itself (Cancel, Escape) clears its preview while it is still the current one.
 * presentTrustImportSheets puts the host-key and host-CA sheets on their previews.
 */
#pragma once

#include "kit/base/uuid.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace app {

class ConfigurationState;
class TrustImports;
class UndoRegistry;

class PreviewSheetPresenter : public QObject {
    Q_OBJECT

public:
    struct Preview {
        // The identity of the current preview, or none.
        std::function<std::optional<kit::Uuid>()> currentID;
        // A sheet on `window` for the current preview.
        std::function<QDialog *(QWidget *window)> makeSheet;
        std::function<void()> clear;
    };

    // Sheets go on `content`'s window; the presenter is `content`'s child. Call follow() on
    // every change of the preview.
    PreviewSheetPresenter(Preview preview, QWidget *content);

    void follow();
    QDialog *sheet() const { return sheet_; }

private:
    void ended(const kit::Uuid &id);

    Preview preview_;
    QWidget *content_;
    QPointer<QDialog> sheet_;
    std::optional<kit::Uuid> shownID_;
};

// The host-key and host-CA review sheets of `imports` on `content`'s window; `undo` is that
// window's undo registry, handed to host-key imports.
void presentTrustImportSheets(TrustImports &imports, ConfigurationState &state, UndoRegistry &undo,
                              QWidget *content);

} // namespace app
