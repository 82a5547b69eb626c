/*
 * HostKeyImportView: the review sheet of a host-key import, window-modal on the configuration
 * window and 640 wide. It shows the export's name, every decoded key with its server, type,
 * SHA256 fingerprint (its context menu copies it whole) and status, the policy line, the decoder's
 * notices, the approval and, when new legacy DSA keys are among the additions, their own
 * approval, and the last import error. Both approvals and the error live in the configuration
 * state, which withdraws them whenever a preview is published or cleared. Cancel (Escape) clears
 * the preview; "Import Trusted Keys" imports through TrustImports. Everything is plain text.
 */
#pragma once

#include "app/import/trust_import_previews.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace app {

class ConfigurationState;
class TrustImports;
class UndoRegistry;

class HostKeyImportView : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 640;
    static constexpr int tableHeight = 240;

    // `undo` is the configuration window's undo registry, held weakly.
    HostKeyImportView(TrustImports &imports, ConfigurationState &state, HostKeyImportPreview preview,
                      UndoRegistry *undo, QWidget *window);

    const HostKeyImportPreview &preview() const { return preview_; }
    // The fingerprint as the table shows it: a line break after its 25th character.
    static std::string brokenFingerprint(const std::string &fingerprint);

    QTableWidget *table() const { return table_; }
    // The fingerprint cell of `row`; its one action is "Copy Fingerprint".
    QLabel *fingerprintLabel(int row) const;
    QLabel *policyLabel() const { return policy_; }
    QPlainTextEdit *notices() const { return notices_; } // none without notices
    QCheckBox *approval() const { return approval_; }
    QCheckBox *legacyApproval() const { return legacyApproval_; } // none without new DSA keys
    QLabel *errorLabel() const { return error_; }
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *importButton() const { return import_; }

    // "Import Trusted Keys": a failure becomes the error and withdraws both approvals.
    void importKeys();

private:
    QTableWidget *buildTable();
    QWidget *buildActions();
    // The switches, the error and the button from the configuration state.
    void refresh();

    TrustImports &imports_;
    ConfigurationState &state_;
    HostKeyImportPreview preview_;
    QPointer<UndoRegistry> undo_;
    bool hasLegacyDSA_ = false;

    QTableWidget *table_ = nullptr;
    QLabel *policy_ = nullptr;
    QPlainTextEdit *notices_ = nullptr;
    QCheckBox *approval_ = nullptr;
    QCheckBox *legacyApproval_ = nullptr;
    QLabel *error_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *import_ = nullptr;
};

} // namespace app
