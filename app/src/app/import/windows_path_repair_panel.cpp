/*
 * WindowsPathRepairPanel (windows_path_repair_panel.h): the rows of the first 64 requests, their
 * file dialogs and the two answers.
 */
#include "app/import/windows_path_repair_panel.h"

#include "app/import/import_panel_rows.h"
#include "app/window/sheets/file_chooser.h"

#include "kit/base/profile_error.h"
#include "kit/windows/windows_session_import.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace app {

namespace {

constexpr int rowWidth = 512;
constexpr char informative[] = "Choose Linux paths before reviewing the import. A blank key keeps "
                               "the original reference. A blank log path skips the session.";
constexpr char tooManySessions[] = " This panel shows the first 64 sessions with paths to repair. "
                                   "Split the export to repair additional paths.";
constexpr char notSpecified[] = "Windows path not specified";

std::string informativeFor(std::size_t requests)
{
    std::string text = informative;
    if (requests > WindowsPathRepairPanel::maximumSessions)
        text += tooManySessions;
    return text;
}

const FileChooser keyChooser{
    .purpose = FileChooser::Purpose::open,
    .title = "",
    .message = "Choose the Morva private-key file on this computer.",
    .proposedName = "",
};
const FileChooser logChooser{
    .purpose = FileChooser::Purpose::save,
    .title = "",
    .message = "Choose where this session will log when you open it.",
    .proposedName = "session-&Y&M&D-&T.log",
};

} // namespace

WindowsPathRepairPanel::WindowsPathRepairPanel(const std::vector<kit::WindowsSessionPathRequest> &requests,
                                               QWidget *window)
    : PromptSheet(window, SheetStyle::informational, "Repair Windows session paths",
                  informativeFor(requests.size()))
{
    const std::size_t shown = std::min(requests.size(), maximumSessions);
    for (std::size_t i = 0; i < shown; ++i) {
        const kit::WindowsSessionPathRequest &request = requests[i];
        if (request.privateKey)
            addRow(request.sessionName, Kind::privateKey, *request.privateKey);
        if (request.logFile)
            addRow(request.sessionName, Kind::logFile, *request.logFile);
    }
    std::vector<QWidget *> groups;
    for (const Row &row : rows_) {
        const bool key = row.kind == Kind::privateKey;
        groups.push_back(importPanelRow(row.session + (key ? " \u2014 Private key" : " \u2014 Log file"),
                                        row.source.empty() ? notSpecified : row.source, row.source, row.field,
                                        row.choose, rowWidth));
    }
    setAccessory(importPanelRows(groups, rowWidth));
    setDefaultButton(addButton("Review Sessions", reviewSessions));
    addButton("Cancel Import", cancelImport);
    if (!rows_.empty())
        rows_.front().field->setFocus();
}

WindowsPathRepairPanel::~WindowsPathRepairPanel() { answer(std::nullopt); }

void WindowsPathRepairPanel::addRow(const std::string &session, Kind kind, const std::string &source)
{
    const bool key = kind == Kind::privateKey;
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("/absolute/Linux/path"));
    field->setAccessibleName(
        QString::fromStdString((key ? "Linux private key path for " : "Linux log file path for ") + session));
    auto *choose = new QPushButton(QStringLiteral("Choose\u2026"));
    choose->setAutoDefault(false);
    choose->setAccessibleName(QString::fromStdString(
        (key ? "Choose Linux private key for " : "Choose Linux log file for ") + session));
    const std::size_t index = rows_.size();
    connect(choose, &QPushButton::clicked, this, [this, index] { choosePath(index); });
    rows_.push_back(
        Row{.session = session, .kind = kind, .source = source, .field = field, .choose = choose});
}

void WindowsPathRepairPanel::choosePath(std::size_t row)
{
    if (row >= rows_.size())
        return;
    const FileChooser &chooser = rows_[row].kind == Kind::privateKey ? keyChooser : logChooser;
    QFileDialog *dialog =
        chooser.open(this, [panel = QPointer<WindowsPathRepairPanel>(this), row](const std::string &path) {
            if (!panel)
                return;
            if (QWidget *focused = panel->focusWidget())
                focused->clearFocus();
            panel->rows_[row].field->setText(QString::fromStdString(path));
        });
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose Path"));
    if (rows_[row].kind == Kind::logFile)
        dialog->setOption(QFileDialog::ReadOnly); // no new folders from here
}

WindowsPathRepairPanel::Repairs WindowsPathRepairPanel::repairs() const
{
    Repairs repairs;
    for (const Row &row : rows_) {
        const std::string path = row.field->text().toStdString();
        if (path.empty())
            continue;
        kit::WindowsSessionImport::validateRepairPath(path);
        kit::WindowsSessionPathRepair &repair = repairs[row.session];
        (row.kind == Kind::privateKey ? repair.privateKey : repair.logFile) = path;
    }
    return repairs;
}

void WindowsPathRepairPanel::done(int response)
{
    if (response == reviewSessions) {
        try {
            answer(repairs());
        } catch (const kit::ProfileError &error) {
            informativeLabel()->setText(QString::fromStdString(error.message()));
            return;
        }
    } else {
        answer(std::nullopt);
    }
    PromptSheet::done(response);
}

void WindowsPathRepairPanel::answer(std::optional<Repairs> repairs)
{
    if (answered_)
        return;
    answered_ = true;
    emit answered(std::move(repairs));
}

} // namespace app
