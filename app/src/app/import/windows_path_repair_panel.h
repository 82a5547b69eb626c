/*
 * WindowsPathRepairPanel: before a Windows export is imported, a path of this computer for each
 * Windows key or log path that needs one. One row per path of the first 64 sessions, each with
 * its field and a "Choose…" button that opens a file dialog. A window-modal alert opened with
 * begin(); it answers once through answered(): the repairs by session (sessions whose fields
 * stayed blank have none), or nothing for "Cancel Import", Escape or a panel that goes away. A
 * path that fails the repair path check keeps it open with the check's sentence.
 */
#pragma once

#include "app/window/sheets/prompt_sheet.h"

#include "kit/windows/windows_session_paths.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;

namespace app {

class WindowsPathRepairPanel : public PromptSheet {
    Q_OBJECT

public:
    using Repairs = std::map<std::string, kit::WindowsSessionPathRepair>;
    enum Response { cancelImport = QDialog::Rejected, reviewSessions = 1 };
    static constexpr std::size_t maximumSessions = 64;

    enum class Kind { privateKey, logFile };
    struct Row {
        std::string session;
        Kind kind;
        std::string source; // the Windows path shown
        QLineEdit *field;
        QPushButton *choose;
    };

    WindowsPathRepairPanel(const std::vector<kit::WindowsSessionPathRequest> &requests, QWidget *window);
    ~WindowsPathRepairPanel() override;

    // The filled fields by session; throws the check's ProfileError for the first failing one.
    Repairs repairs() const;
    const std::vector<Row> &rows() const { return rows_; }
    // The row's "Choose…": an open dialog for a key, a save dialog for a log, on this panel; a
    // chosen path goes into the row's field.
    void choosePath(std::size_t row);

signals:
    void answered(std::optional<app::WindowsPathRepairPanel::Repairs> repairs);

protected:
    void done(int response) override;

private:
    void addRow(const std::string &session, Kind kind, const std::string &source);
    void answer(std::optional<Repairs> repairs);

    std::vector<Row> rows_;
    bool answered_ = false;
};

} // namespace app
