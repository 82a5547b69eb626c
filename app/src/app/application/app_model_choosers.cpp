/*
 * AppModel's choosers (app_model.h): the key, user certificate and log file dialogs through
 * FileChooser (file_chooser.h), the private agent's panels, the data folder in the file manager,
 * the About panel, the SSH Agent window and the SSH Keys window, whose file panels are FileChoosers
 * too. The choosers
 * hold the model weakly until the dialog answers.
 */
#include "app/application/app_model.h"

#include "app/agent/managed_agent_controller.h"
#include "app/keys/key_manager_controller.h"
#include "app/window/bring_to_front.h"
#include "app/window/sheets/file_chooser.h"

#include <QMessageBox>

namespace app {

namespace {

// Every field written out: an omitted one would draw a warning.
const FileChooser sessionKeyChooser{
    .purpose = FileChooser::Purpose::open,
    .title = "",
    .message = "Choose a Morva private-key file (.qkf).",
    .proposedName = "",
};
const FileChooser jumpHostKeyChooser{
    .purpose = FileChooser::Purpose::open,
    .title = "",
    .message = "Choose a Morva private-key file (.qkf) for the SSH jump host.",
    .proposedName = "",
};
const FileChooser userCertificateChooser{
    .purpose = FileChooser::Purpose::open,
    .title = "Choose an OpenSSH user certificate",
    .message = "",
    .proposedName = "",
};
// The engine fills in the date and time placeholders when it opens the log.
const FileChooser logFileChooser{
    .purpose = FileChooser::Purpose::save,
    .title = "Choose Log File",
    .message = "Choose a log file. The existing-file policy is applied when the session opens.",
    .proposedName = "session-&Y&M&D-&T.log",
};

// The helpers ship with the application and carry its version.
constexpr char aboutCredits[] =
    "Connections, file transfers and keys are handled by the helper programs of the Morva "
    "terminal suite, version " KESTRUNE_VERSION ", which ship with Kestrune.";

// A plain-text message box of its own, deleted when closed.
QMessageBox *messageBox(const QString &title, const QString &text, const QString &informative)
{
    auto *box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    box->setText(text);
    box->setInformativeText(informative);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

FileChooser startingAt(FileChooser chooser, std::string path)
{
    chooser.startPath = std::move(path);
    return chooser;
}

void presentKeyFilePanel(QWidget *window, const KeyFilePanel &panel,
                         std::function<void(const std::filesystem::path &)> chosen)
{
    const FileChooser chooser{
        .purpose = panel.purpose == KeyFilePanel::Purpose::save ? FileChooser::Purpose::save
                                                                : FileChooser::Purpose::open,
        .title = panel.title,
        .message = "",
        .proposedName = panel.proposedName,
        .nameFilters = panel.nameFilters,
    };
    chooser.open(window, [chosen = std::move(chosen)](const std::string &path) { chosen(path); });
}

} // namespace

void AppModel::chooseIntoDraft(const FileChooser &chooser, DraftPathWriter write)
{
    QWidget *window = configurationWindow();
    if (!window)
        return;
    chooser.open(window,
                 [model = QPointer<AppModel>(this), write = std::move(write)](const std::string &path) {
                     if (model)
                         model->updateDraft([&](kit::ConnectionProfile &draft) { write(draft, path); });
                 });
}

void AppModel::chooseKey(bool jumpHost)
{
    if (!jumpHost) {
        chooseIntoDraft(
            startingAt(sessionKeyChooser, draft().privateKeyPath),
            [](kit::ConnectionProfile &draft, const std::string &path) { draft.privateKeyPath = path; });
        return;
    }
    const auto &proxy = draft().connectionOptions().proxy;
    chooseIntoDraft(
        startingAt(jumpHostKeyChooser, proxy ? proxy->jumpPrivateKeyPath.value_or("") : std::string()),
        [](kit::ConnectionProfile &draft, const std::string &path) {
            kit::ConnectionOptions options = draft.connectionOptions();
            if (options.proxy) // without proxy settings there is no jump host to take the key
                options.proxy->jumpPrivateKeyPath = path;
            draft.setConnectionOptions(std::move(options));
        });
}

void AppModel::chooseUserCertificate()
{
    chooseIntoDraft(
        startingAt(userCertificateChooser, draft().connectionOptions().userCertificatePath.value_or("")),
        [](kit::ConnectionProfile &draft, const std::string &path) {
            kit::ConnectionOptions options = draft.connectionOptions();
            options.userCertificatePath = path;
            draft.setConnectionOptions(std::move(options));
        });
}

void AppModel::chooseLogFile()
{
    chooseIntoDraft(startingAt(logFileChooser, draft().loggingOptions().path),
                    [](kit::ConnectionProfile &draft, const std::string &path) {
                        kit::LoggingOptions logging = draft.loggingOptions();
                        logging.path = path;
                        draft.setLoggingOptions(std::move(logging));
                    });
}

void AppModel::showAgentFilePanel(const AgentFilePanel &panel, AgentFilePanelAnswer answer)
{
    // The panels are asked for from the agent's window, so it exists.
    if (!agentController_)
        return;
    QWidget *window = &agentController_->window();
    const FileChooser chooser{
        .purpose = panel.save      ? FileChooser::Purpose::save
                   : panel.several ? FileChooser::Purpose::openSeveral
                                   : FileChooser::Purpose::open,
        .title = panel.title,
        .message = "",
        .proposedName = panel.proposedName,
    };
    chooser.openForPaths(window, [answer = std::move(answer)](const std::vector<std::string> &paths) {
        answer(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
    });
}

void AppModel::showAppDataInFinder()
{
    const std::filesystem::path folder = dataFolder();
    std::error_code ignored;
    if (std::filesystem::exists(folder, ignored)) {
        services_.revealInFileManager(folder);
        return;
    }
    QMessageBox *alert = messageBox("Kestrune", "No App Data to Show",
                                    "Kestrune creates its data folder when you save a session or "
                                    "store a trusted SSH host key.");
    alert->setWindowModality(Qt::ApplicationModal);
    alert->open();
}

void AppModel::showAbout()
{
    if (!aboutPanel_)
        aboutPanel_ = messageBox("About Kestrune", "Kestrune " KESTRUNE_VERSION, aboutCredits);
    bringToFront(*aboutPanel_);
}

void AppModel::showManagedAgent()
{
    if (!agentController_)
        agentController_ = std::make_unique<ManagedAgentController>(agent_);
    // Also restarts the identity monitor.
    agent_.setObservingIdentities(true);
    bringToFront(agentController_->window());
}

void AppModel::showKeyManager()
{
    if (!keyManagerController_)
        keyManagerController_ =
            std::make_unique<KeyManagerController>(services_.helperDirectory, &presentKeyFilePanel);
    bringToFront(keyManagerController_->window());
}

} // namespace app
