/*
 * AppModel's choosers under the offscreen platform: each file dialog on the configuration window
 * and what an accepted or cancelled dialog writes into the draft; a dialog of several files, of
 * files and folders together and of one folder; the serial device list and choice; the data
 * folder shown or explained by an alert; the one About panel.
 */
#include "../model/model_environment.h"

#include "../qt_application.h"

#include "app/window/sheets/file_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using app::AppModel;
using app_test::ModelEnvironment;

namespace {

class Choosers : public ::testing::Test {
protected:
    Choosers()
    {
        model = env.makeModel(
            {.discoverSerialDevices = [this] { return devices; },
             .revealInFileManager = [this](const auto &folder) { revealed.push_back(folder); }});
        window.show();
        model->setConfigurationWindow(&window);
    }
    ~Choosers() override { closeDialogs(); }

    QFileDialog *dialog() { return window.findChild<QFileDialog *>(); }

    // Answers the open dialog: accept with a file, or cancel.
    void answer(const std::optional<std::filesystem::path> &file)
    {
        QFileDialog *d = dialog();
        ASSERT_NE(d, nullptr);
        if (file) {
            d->selectFile(QString::fromStdString(file->string()));
            static_cast<QDialog *>(d)->accept(); // through the public slot
        } else {
            d->reject();
        }
        app_test::waitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return dialog() == nullptr;
            },
            std::chrono::seconds(5));
        EXPECT_EQ(dialog(), nullptr) << "the dialog should delete itself";
    }

    std::filesystem::path existingFile(const std::string &name)
    {
        auto path = env.root() / name;
        kit_test::writeFile(path, "x");
        return path;
    }

    static void closeDialogs()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(w))
                w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QMessageBox *openMessageBox()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    static QString dialogMessage(QFileDialog *d)
    {
        QStringList texts;
        for (auto *label : d->findChildren<QLabel *>())
            texts << label->text();
        return texts.join("\n");
    }

    ModelEnvironment env;
    std::vector<std::string> devices;
    std::vector<std::filesystem::path> revealed;
    std::unique_ptr<AppModel> model;
    QWidget window;
};

TEST_F(Choosers, SessionKeyAndJumpHostKeyEachChangeOnlyTheirOwnPath)
{
    model->updateDraft([](auto &d) {
        kit::ConnectionOptions options;
        options.proxy = kit::ProxyOptions{};
        options.proxy->jumpPrivateKeyPath = "/old/jump.qkf";
        d.setConnectionOptions(options);
    });
    model->chooseKey(false);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isModal());
    EXPECT_EQ(dialog()->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialogMessage(dialog()).contains("Choose a Morva private-key file (.qkf)."));
    const auto key = existingFile("id.qkf");
    answer(key);
    EXPECT_EQ(model->draft().privateKeyPath, key.string());
    EXPECT_EQ(model->draft().connection->proxy->jumpPrivateKeyPath, "/old/jump.qkf");

    model->chooseKey(true);
    EXPECT_TRUE(dialogMessage(dialog()).contains("for the SSH jump host."));
    const auto jump = existingFile("jump.qkf");
    answer(jump);
    EXPECT_EQ(model->draft().connection->proxy->jumpPrivateKeyPath, jump.string());
    EXPECT_EQ(model->draft().privateKeyPath, key.string());
}

// Whether each detail column other than the name is as wide as its header and every cell, and
// all of them lie in the view; says which does not.
std::optional<std::string> columnsCutOff(QTreeView *view)
{
    QHeaderView *header = view->header();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    for (int column = 1; column < header->count(); ++column) {
        int needed = header->sectionSizeHint(column);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            const QModelIndex cell = view->model()->index(row, column, view->rootIndex());
            needed = std::max(needed, view->itemDelegate()->sizeHint(option, cell).width());
        }
        if (header->sectionSize(column) < needed)
            return "column " + std::to_string(column) + " is " + std::to_string(header->sectionSize(column)) +
                   " wide, needs " + std::to_string(needed);
    }
    if (view->horizontalScrollBar()->maximum() > 0)
        return "the columns scroll sideways";
    return std::nullopt;
}

TEST_F(Choosers, TheKeyChooserListsEveryFileWithColumnsThatFit)
{
    const std::filesystem::path folder = env.root() / "keys";
    std::filesystem::create_directory(folder);
    kit_test::writeFile(folder / "id.qkf", "x");
    kit_test::writeFile(folder / "a-private-key-for-the-build-machine-of-the-team.qkf", "x");
    kit_test::writeFile(folder / "id_ed25519", std::string(123456, 'k')); // no filter hides it
    model->chooseKey(false);
    QFileDialog *d = dialog();
    ASSERT_NE(d, nullptr);
    d->setDirectory(QString::fromStdString(folder.string()));
    auto *view = d->findChild<QTreeView *>();
    ASSERT_NE(view, nullptr);
    const auto listed = [&] { return view->model()->rowCount(view->rootIndex()) == 3; };
    EXPECT_TRUE(
        app_test::waitUntil([&] { return listed() && !columnsCutOff(view); }, std::chrono::seconds(5)))
        << (listed() ? columnsCutOff(view).value_or("") : "the folder is not listed whole");
    answer(std::nullopt);
}

TEST_F(Choosers, SeveralChosenFilesComeBackInTheDialogsOrder)
{
    const auto first = existingFile("b.qkf");
    const auto second = existingFile("a.qkf");
    std::vector<std::string> chosen;
    const app::FileChooser chooser{.purpose = app::FileChooser::Purpose::openSeveral,
                                   .title = "Choose keys",
                                   .message = "",
                                   .proposedName = ""};
    chooser.openForPaths(&window, [&](const std::vector<std::string> &paths) { chosen = paths; });
    QFileDialog *d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(d->windowTitle(), "Choose keys");
    d->setDirectory(QString::fromStdString(env.root().string()));
    auto *name = d->findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("\"b.qkf\" \"a.qkf\"");
    static_cast<QDialog *>(d)->accept();
    EXPECT_EQ(chosen, (std::vector<std::string>{first.string(), second.string()}));
}

TEST_F(Choosers, FilesAndFoldersComeBackTogetherAndAFolderAlone)
{
    const auto file = existingFile("b.txt");
    const std::filesystem::path folder = env.root() / "dir";
    std::filesystem::create_directory(folder);
    std::vector<std::string> chosen;
    const auto keep = [&](const std::vector<std::string> &paths) { chosen = paths; };

    // Qt's own Open would enter the folder instead of taking it with the file.
    app::FileChooser items;
    items.purpose = app::FileChooser::Purpose::openItems;
    items.openForPaths(&window, keep);
    QFileDialog *d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
    d->setDirectory(QString::fromStdString(env.root().string()));
    d->findChild<QLineEdit *>("fileNameEdit")->setText("\"dir\" \"b.txt\"");
    static_cast<QDialog *>(d)->accept();
    EXPECT_EQ(chosen, (std::vector<std::string>{folder.string(), file.string()}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    chosen.clear();
    app::FileChooser folderOnly;
    folderOnly.purpose = app::FileChooser::Purpose::openFolder;
    folderOnly.open(&window, [&](const std::string &path) { chosen = {path}; });
    d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
    answer(folder);
    EXPECT_EQ(chosen, std::vector<std::string>{folder.string()});
}

TEST_F(Choosers, JumpHostKeyWithoutProxySettingsIsDropped)
{
    ASSERT_FALSE(model->draft().connection);
    model->chooseKey(true);
    answer(existingFile("jump.qkf"));
    ASSERT_TRUE(model->draft().connection);
    EXPECT_EQ(*model->draft().connection, kit::ConnectionOptions());
    EXPECT_EQ(model->draft().privateKeyPath, "");
}

TEST_F(Choosers, UserCertificateAddsDefaultOptionsWithOnlyThePath)
{
    model->chooseUserCertificate();
    EXPECT_EQ(dialog()->windowTitle(), "Choose an OpenSSH user certificate");
    const auto certificate = existingFile("id-cert.pub");
    answer(certificate);
    kit::ConnectionOptions expected;
    expected.userCertificatePath = certificate.string();
    EXPECT_EQ(model->draft().connection, expected);
}

TEST_F(Choosers, LogFileFillsThePathAndLeavesLoggingOff)
{
    model->chooseLogFile();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog()->windowTitle(), "Choose Log File");
    EXPECT_TRUE(
        dialogMessage(dialog()).contains("The existing-file policy is applied when the session opens."));
    EXPECT_TRUE(dialog()->selectedFiles().value(0).endsWith("session-&Y&M&D-&T.log"))
        << dialog()->selectedFiles().value(0).toStdString();
    const auto log = env.root() / "logs-&Y.log";
    answer(log);
    ASSERT_TRUE(model->draft().logging);
    kit::LoggingOptions expected;
    expected.path = log.string();
    EXPECT_EQ(*model->draft().logging, expected);
}

// Where each dialog starts: at the path its field holds, else where the last accepted dialog was,
// else in the home folder.
TEST_F(Choosers, ADialogStartsAtTheFieldsPathElseWhereTheLastOneWasAccepted)
{
    const std::filesystem::path keys = env.root() / "keys";
    const std::filesystem::path logs = env.root() / "logs";
    std::filesystem::create_directories(keys);
    std::filesystem::create_directories(logs);
    const auto key = keys / "id.qkf";
    kit_test::writeFile(key, "x");
    const auto folderOf = [](QFileDialog *d) { return d->directory().absolutePath().toStdString(); };
    const auto firstSelected = [](QFileDialog *d) { return d->selectedFiles().value(0).toStdString(); };

    // The field's file: its folder, with it selected.
    model->updateDraft([&](auto &d) { d.privateKeyPath = key.string(); });
    model->chooseKey(false);
    EXPECT_EQ(folderOf(dialog()), keys.string());
    EXPECT_EQ(firstSelected(dialog()), key.string());
    answer(std::nullopt);

    // A log file not made yet in an existing folder: that folder and that name.
    model->updateDraft([&](auto &d) {
        kit::LoggingOptions logging;
        logging.path = (logs / "s-&Y.log").string();
        d.setLoggingOptions(logging);
    });
    model->chooseLogFile();
    EXPECT_EQ(folderOf(dialog()), logs.string());
    EXPECT_EQ(firstSelected(dialog()), (logs / "s-&Y.log").string());
    answer(logs / "kept.log");

    // An empty field, or one whose folder is gone: where the last accepted dialog was.
    model->chooseUserCertificate();
    EXPECT_EQ(folderOf(dialog()), logs.string());
    answer(std::nullopt);
    model->updateDraft([&](auto &d) { d.privateKeyPath = (env.root() / "gone" / "id.qkf").string(); });
    model->chooseKey(false);
    EXPECT_EQ(folderOf(dialog()), logs.string());
    answer(std::nullopt);

    // And once that folder is gone too, the home folder.
    std::filesystem::remove_all(logs);
    model->chooseKey(false);
    EXPECT_EQ(folderOf(dialog()), QDir::homePath().toStdString());
    answer(std::nullopt);
}

// Qt's dialog keeps its history and places in a settings file of its own in the user's
// configuration folder: readable by its owner only, whether Qt makes it or finds it readable by all.
TEST_F(Choosers, TheDialogsSettingsFileIsReadableByItsOwnerOnly)
{
    const std::filesystem::path file =
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName().toStdString();
    ASSERT_EQ(file.parent_path(), env.root() / "config");
    using std::filesystem::perms;
    for (const bool there : {false, true}) {
        SCOPED_TRACE(there ? "found readable by all" : "made by Qt");
        std::filesystem::remove(file);
        if (there) {
            kit_test::writeFile(file, "[FileDialog]\n");
            std::filesystem::permissions(file, perms::owner_read | perms::owner_write | perms::group_read |
                                                   perms::others_read);
        }
        model->chooseKey(false);
        answer(existingFile("id.qkf"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_NE(kit_test::readFile(file).find("lastVisited"), std::string::npos) << "Qt wrote nothing";
        const perms mode = std::filesystem::status(file).permissions();
        EXPECT_EQ(mode, perms::owner_read | perms::owner_write)
            << "mode " << std::oct << static_cast<int>(mode);
    }
}

TEST_F(Choosers, CancelNoWindowAndAGoneModelChangeNothing)
{
    const auto draft = model->draft();
    model->chooseKey(false);
    answer(std::nullopt);
    EXPECT_EQ(model->draft(), draft);

    model->setConfigurationWindow(nullptr);
    model->chooseLogFile();
    model->chooseUserCertificate();
    EXPECT_EQ(dialog(), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QFileDialog *>(w), nullptr);

    model->setConfigurationWindow(&window);
    model->chooseKey(false);
    model.reset();
    answer(existingFile("late.qkf")); // the dialog outlives the model without harm
}

TEST_F(Choosers, SerialDevicesAreAssignedOnlyWhenTheListChanges)
{
    int changes = 0;
    QObject::connect(&model->configuration(), &app::ConfigurationState::serialDevicesChanged,
                     [&] { ++changes; });
    devices = {"/dev/ttyS0", "/dev/ttyUSB0"};
    EXPECT_EQ(model->refreshSerialDevices(), devices);
    EXPECT_EQ(model->refreshSerialDevices(), devices);
    EXPECT_EQ(changes, 1);
    devices = {"/dev/ttyUSB0", "/dev/ttyS0"};
    model->refreshSerialDevices();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(model->serialDevices(), devices);
}

TEST_F(Choosers, ChoosingASerialDeviceNeedsASerialDraftAndAListedPath)
{
    devices = {"/dev/ttyS0", "/dev/ttyUSB0"};
    model->refreshSerialDevices();
    model->chooseSerialDevice("/dev/ttyS0"); // an SSH draft
    EXPECT_EQ(model->draft().host, "");
    model->updateDraft([](auto &d) { d.selectProtocol(kit::ConnectionKind::serial); });
    model->chooseSerialDevice("/dev/ttyACM0");
    EXPECT_EQ(model->draft().host, "");
    model->chooseSerialDevice("/dev/ttyUSB0");
    EXPECT_EQ(model->draft().host, "/dev/ttyUSB0");
}

TEST_F(Choosers, DataFolderIsExplainedUntilTheFirstSaveThenShown)
{
    model->showAppDataInFinder();
    QMessageBox *alert = openMessageBox();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "No App Data to Show");
    EXPECT_EQ(alert->informativeText(), "Kestrune creates its data folder when you save a session "
                                        "or store a trusted SSH host key.");
    EXPECT_TRUE(revealed.empty());
    EXPECT_FALSE(std::filesystem::exists(model->dataFolder()));
    closeDialogs();

    model->updateDraft([](auto &d) { d.host = "h.example"; });
    model->setSavedName("work");
    model->saveDraft();
    model->showAppDataInFinder();
    EXPECT_EQ(revealed, std::vector<std::filesystem::path>{model->dataFolder()});
    EXPECT_EQ(openMessageBox(), nullptr);
}

TEST_F(Choosers, OneAboutPanelThatBecomesTheKeyWindow)
{
    using namespace std::chrono_literals;
    model->showAbout();
    QMessageBox *panel = openMessageBox();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->text().startsWith("Kestrune ")) << panel->text().toStdString();
    EXPECT_TRUE(panel->informativeText().contains("Morva terminal suite, version "));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(app_test::waitUntil([&] { return QApplication::activeWindow() == &other; }, 5s));
    model->showAbout();
    EXPECT_TRUE(app_test::waitUntil([&] { return QApplication::activeWindow() == panel; }, 5s));
    int panels = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        panels += qobject_cast<QMessageBox *>(w) && w->isVisible();
    EXPECT_EQ(panels, 1);
}

} // namespace
