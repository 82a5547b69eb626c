/*
 * HostCAImportView: the review sheet of a host-CA import, window-modal on the configuration
 * window and 640 wide. The user picks one authority of the export, inspects its fingerprint, key
 * type, validity expression and RSA signature permissions, approves exactly that authority and
 * adds it through TrustImports. The choice, the approval (bound to the authority's name) and the
 * error are the sheet's own, so each sheet starts empty; an authority whose name is already
 * stored can be inspected but never approved. Everything is plain text.
 */
#pragma once

#include "app/import/trust_import_previews.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace app {

class TrustImports;

class HostCAImportView : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 640;
    static constexpr int validityHeight = 96;

    HostCAImportView(TrustImports &imports, HostCAImportPreview preview, QWidget *window);

    const HostCAImportPreview &preview() const { return preview_; }
    // The row of the chosen authority, or none.
    const kit::HostCATrustRow *selected() const;
    bool approved() const;
    const std::optional<std::string> &error() const { return error_; }
    // Chooses the authority `name` (none: "Choose an authority"), as the picker does.
    void select(std::optional<std::string> name);

    QComboBox *picker() const { return picker_; }
    QGroupBox *details() const { return details_; }
    QLabel *fingerprintLabel() const { return fingerprint_; }
    QLabel *keyTypeLabel() const { return keyType_; }
    QPlainTextEdit *validityText() const { return validity_; }
    QLabel *rsaLine() const { return rsa_; }
    QLabel *storedLine() const { return stored_; }
    QPlainTextEdit *notices() const { return notices_; } // none without notices
    QCheckBox *approval() const { return approval_; }
    QLabel *errorLabel() const { return errorText_; }
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *importButton() const { return import_; }

    // "Import Trusted CA": a failure becomes the error and withdraws the approval.
    void importAuthority();

protected:
    bool event(QEvent *event) override;

private:
    QGroupBox *buildDetails();
    QWidget *buildActions();
    void approve(bool on);
    void refresh();
    void fitHeight();

    TrustImports &imports_;
    HostCAImportPreview preview_;
    std::optional<std::string> selection_;
    std::optional<std::string> approvedName_;
    std::optional<std::string> error_;

    QComboBox *picker_ = nullptr;
    QGroupBox *details_ = nullptr;
    QLabel *fingerprint_ = nullptr;
    QLabel *keyType_ = nullptr;
    QPlainTextEdit *validity_ = nullptr;
    QLabel *rsa_ = nullptr;
    QLabel *stored_ = nullptr;
    QPlainTextEdit *notices_ = nullptr;
    QCheckBox *approval_ = nullptr;
    QLabel *errorText_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *import_ = nullptr;
};

} // namespace app
