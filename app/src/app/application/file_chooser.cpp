/*
 * FileChooser (file_chooser.h). Qt's own dialog rather than the desktop's, so the message line
 * shows everywhere: it goes in a last row of the dialog's grid.
 */
#include "app/application/file_chooser.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace app {

QFileDialog *FileChooser::open(QWidget *window,
                               std::function<void(const std::string &path)> chosen) const
{
    auto *dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    if (purpose == Purpose::open) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(QString::fromStdString(proposedName));
    }
    if (!title.empty())
        dialog->setWindowTitle(QString::fromStdString(title));
    if (!message.empty()) {
        auto *label = new QLabel(QString::fromStdString(message), dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout()))
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
            const QStringList files = dialog->selectedFiles();
            if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
                chosen(files.first().toStdString());
        });
    dialog->open();
    return dialog;
}

} // namespace app
