/*
 * ImportSessionsView: the review sheet of a session import, window-modal on the configuration
 * window, 640 wide and 480 high (688 with a Windows conversion report). It shows the file, its
 * sessions with their destinations and whether each is already saved, a Windows export's
 * conversion report with the acknowledgement that Import waits for, the policy for matching
 * sessions and the last Import failure. Cancel (Escape) clears the preview; Import (Return) applies
 * it through SessionImports. Every name, host and notice is shown as plain text.
 * ImportSheetPresenter shows one sheet per preview while the preview is set and closes it when
 * the preview is cleared or replaced.
 */
#pragma once

#include "app/import/session_import_preview.h"

#include "kit/records/session_archive.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace app {

class ConfigurationState;
class SessionImports;
class UndoRegistry;

class ImportSessionsView : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 640;
    static constexpr int sheetHeight = 480;
    static constexpr int sheetHeightWithReport = 688;

    // `undo` is the configuration window's undo registry, held weakly.
    ImportSessionsView(SessionImports &imports, ConfigurationState &state, SessionImportPreview preview,
                       UndoRegistry *undo, QWidget *window);

    const SessionImportPreview &preview() const { return preview_; }
    kit::SessionImportPolicy policy() const;
    const std::optional<std::string> &error() const { return error_; }

    QLabel *titleLabel() const { return title_; }
    QTableWidget *table() const { return table_; }
    QCheckBox *acknowledgement() const { return acknowledgement_; }
    QLabel *policyLabel() const { return policyLabel_; }
    QComboBox *policyPicker() const { return policyPicker_; }
    QLabel *errorLabel() const { return errorText_; }
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *importButton() const { return import_; }

    // Import: applies the preview with the chosen policy; a failure stays in the error row.
    void importPreview();

private:
    QWidget *buildReport();
    QWidget *buildErrorRow();
    QWidget *buildActions();
    void refreshMatches();
    void refreshImportButton();
    void showError(std::optional<std::string> error);
    // However the sheet ends, its preview (still the current one) is cleared.
    void dismissed();

    SessionImports &imports_;
    ConfigurationState &state_;
    SessionImportPreview preview_;
    QPointer<UndoRegistry> undo_;
    std::optional<std::string> error_;

    QLabel *title_ = nullptr;
    QTableWidget *table_ = nullptr;
    QCheckBox *acknowledgement_ = nullptr;
    QLabel *policyLabel_ = nullptr;
    QComboBox *policyPicker_ = nullptr;
    QLabel *errorIcon_ = nullptr;
    QLabel *errorText_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *import_ = nullptr;
};

class ImportSheetPresenter : public QObject {
    Q_OBJECT

public:
    // Sheets go on `content`'s window; the presenter is `content`'s child.
    ImportSheetPresenter(SessionImports &imports, ConfigurationState &state, UndoRegistry &undo,
                         QWidget *content);

    ImportSessionsView *sheet() const { return sheet_; }

private:
    void follow();

    SessionImports &imports_;
    ConfigurationState &state_;
    UndoRegistry &undo_;
    QWidget *content_;
    QPointer<ImportSessionsView> sheet_;
};

} // namespace app
