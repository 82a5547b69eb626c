/*
 * FileChooser (file_chooser.h). Qt's own dialog rather than the desktop's, so the message line
 * shows everywhere: it goes in a last row of the dialog's grid. Its detail columns are sized to
 * what they show. Qt's dialog chooses files or folders, never both: for files and folders
 * together, its Open accepts a selection that holds folders instead of entering the folder.
 * Qt's dialog keeps its state in a settings file of the user's configuration folder, which is
 * kept readable by its owner only.
 */
#include "app/window/sheets/file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSettings>
#include <QTreeView>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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

// An open dialog of several files whose selection may also hold folders: Open takes the
// selection as it is once everything in it exists; a double click still enters a folder.
class ItemsDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList items = selectedFiles();
        if (items.isEmpty() || !std::all_of(items.begin(), items.end(),
                                            [](const QString &item) { return QFileInfo::exists(item); })) {
            QFileDialog::accept(); // Qt's own handling of typed names and missing files
            return;
        }
        QDialog::accept();
    }
};

// Qt's dialog keeps its history and places in a settings file of its own, which it would make
// readable to every user; it is made, or kept, readable by its owner only, and a missing
// configuration folder is made private first (Qt keeps the mode of a file it rewrites).
void keepQtDialogStatePrivate()
{
    const QString name = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    const QByteArray file = QFile::encodeName(name);
    const QByteArray folder = QFile::encodeName(QFileInfo(name).absolutePath());
    ::mkdir(folder.constData(), 0700);
    const int made = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) {
        ::close(made);
        return;
    }
    struct stat status {};
    if (::lstat(file.constData(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0)
        ::chmod(file.constData(), status.st_mode & 0700);
}

// The folder the last accepted dialog of the run was showing.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

struct Start {
    QString folder;
    QString file; // selected in `folder`; empty: none
};

Start startOf(const FileChooser &chooser)
{
    const QFileInfo given(QString::fromStdString(chooser.startPath));
    if (!chooser.startPath.empty() && given.isAbsolute()) {
        if (given.isDir())
            return {given.absoluteFilePath(), {}};
        const bool named = given.isFile() || chooser.purpose == FileChooser::Purpose::save;
        if (named && QFileInfo(given.absolutePath()).isDir())
            return {given.absolutePath(), given.fileName()};
    }
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
        return {lastFolder(), {}};
    return {QDir::homePath(), {}};
}

QFileDialog::FileMode fileMode(FileChooser::Purpose purpose)
{
    switch (purpose) {
    case FileChooser::Purpose::open: return QFileDialog::ExistingFile;
    case FileChooser::Purpose::save: return QFileDialog::AnyFile;
    case FileChooser::Purpose::openFolder: return QFileDialog::Directory;
    case FileChooser::Purpose::openSeveral:
    case FileChooser::Purpose::openItems: break;
    }
    return QFileDialog::ExistingFiles;
}

} // namespace

QFileDialog *FileChooser::open(QWidget *window, std::function<void(const std::string &path)> chosen,
                               QWidget *accessory) const
{
    return openForPaths(
        window,
        [chosen = std::move(chosen)](const std::vector<std::string> &paths) { chosen(paths.front()); },
        accessory);
}

QFileDialog *FileChooser::openForPaths(QWidget *window,
                                       std::function<void(const std::vector<std::string> &paths)> chosen,
                                       QWidget *accessory) const
{
    keepQtDialogStatePrivate();
    auto *dialog = purpose == Purpose::openItems ? new ItemsDialog(window) : new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    fitColumns(dialog);
    dialog->setFileMode(fileMode(purpose));
    if (purpose == Purpose::openFolder)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    const Start start = startOf(*this);
    dialog->setDirectory(start.folder);
    if (purpose != Purpose::save) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        if (!start.file.isEmpty())
            dialog->selectFile(start.file);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->selectFile(start.file.isEmpty() ? QString::fromStdString(proposedName) : start.file);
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
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, chosen = std::move(chosen)](int result) {
                         const QStringList files = dialog->selectedFiles();
                         if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
                             return;
                         lastFolder() = dialog->directory().absolutePath();
                         std::vector<std::string> paths;
                         for (const QString &file : files)
                             paths.push_back(file.toStdString());
                         chosen(paths);
                     });
    dialog->open();
    return dialog;
}

} // namespace app
