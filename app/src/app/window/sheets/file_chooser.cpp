/*
 * FileChooser (file_chooser.h). Qt's own dialog rather than the desktop's, so the message line
 * shows everywhere: it goes in a last row of the dialog's grid. Its detail columns are sized to
 * what they show.
 */
#include "app/window/sheets/file_chooser.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

namespace app {

namespace {

// Qt starts the size, type and date columns at widths made for short US texts, which cut off
// today's dates and longer sizes and types; each takes its contents' width instead, and the name
// the rest, so every column shows whole without scrolling sideways.
void fitColumns(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QTreeView *>();
    if (!view)
        return;
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

} // namespace

QFileDialog *FileChooser::open(QWidget *window,
                               std::function<void(const std::string &path)> chosen,
                               QWidget *accessory) const
{
    return openForPaths(
        window,
        [chosen = std::move(chosen)](const std::vector<std::string> &paths) {
            chosen(paths.front());
        },
        accessory);
}

QFileDialog *FileChooser::openForPaths(
    QWidget *window, std::function<void(const std::vector<std::string> &paths)> chosen,
    QWidget *accessory) const
{
    auto *dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    fitColumns(dialog);
    if (purpose != Purpose::save) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(purpose == Purpose::openSeveral ? QFileDialog::ExistingFiles
                                                            : QFileDialog::ExistingFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(QString::fromStdString(proposedName));
    }
    if (!title.empty())
        dialog->setWindowTitle(QString::fromStdString(title));
    if (!nameFilters.empty()) {
        QStringList filters;
        for (const std::string &filter : nameFilters)
            filters.append(QString::fromStdString(filter));
        dialog->setNameFilters(filters);
    }
    auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
    if (!message.empty()) {
        auto *label = new QLabel(QString::fromStdString(message), dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (grid)
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (accessory) {
        accessory->setParent(dialog);
        if (grid)
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    }
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
            const QStringList files = dialog->selectedFiles();
            if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
                return;
            std::vector<std::string> paths;
            for (const QString &file : files)
                paths.push_back(file.toStdString());
            chosen(paths);
        });
    dialog->open();
    return dialog;
}

} // namespace app
