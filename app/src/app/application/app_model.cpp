/*
 * AppModel's start-up and what joins its units (app_model.h): the services' defaults, the
 * configuration state's and the window registry's changes announced as the model's, the launcher
 * placing sessions through the registry, and the configuration window shown, cancelled and
 * brought back when the last terminal window closes.
 */
#include "app/application/app_model.h"

#include "app/agent/managed_agent_controller.h"
#include "app/config/configuration_node.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/keys/key_manager_controller.h"
#include "app/model/helper_programs.h"
#include "app/session/session_workspace.h"
#include "app/window/bring_to_front.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace app {

namespace {

AppModelServices withDefaults(AppModelServices services)
{
    if (!services.revealInFileManager) {
        services.revealInFileManager = [](const std::filesystem::path &folder) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
        };
    }
    if (!services.helperDirectory)
        services.helperDirectory = &installedHelperDirectory;
    if (!services.presentTerminalWindow) {
        services.presentTerminalWindow = [](TerminalWindowController &controller) {
            bringToFront(*controller.window());
        };
    }
    if (!services.terminateApplication)
        services.terminateApplication = [] { QCoreApplication::quit(); };
    if (!services.configurationWindowShown)
        services.configurationWindowShown = [](AppModel &) {};
    return services;
}

} // namespace

AppModel::AppModel(AppModelServices services, QObject *parent)
    : TerminalWindowHost(parent), configuration_(services.discoverSerialDevices),
      services_(withDefaults(std::move(services))), agent_(services_.helperDirectory),
      launcher_(configuration_, windows_,
                SessionLauncher::Services{
                    .launch = launchServices(),
                    .showConfiguration = [this] { showConfiguration(false); },
                    .startTransfer =
                        [this](const kit::FileTransferRequest &request, TerminalWindowController *window) {
                            return startTransfer(request, window);
                        },
                }),
      transfers_(
          configuration_, windows_,
          TransferLauncher::Services{
              .launch = launchServices(),
              .track = [this](TerminalSession &session) { trackTransfer(session); },
              .showMessage = [this](const TerminalSession *session,
                                    const std::string &message) { showTransferMessage(session, message); },
          }),
      reconfiguration_(configuration_, windows_),
      windows_(*this, services_.presentTerminalWindow, configuration_.isTest()),
      imports_(configuration_, SessionImports::Host{
                                   .configurationWindow = [this] { return configurationWindow(); },
                                   .showConfiguration = [this] { showConfiguration(false); },
                                   .isReviewingWindowsTrust = [this] { return isReviewingWindowsTrust(); },
                               }),
      trust_(configuration_, TrustImports::Host{
                                 .configurationWindow = [this] { return configurationWindow(); },
                                 .showConfiguration = [this] { showConfiguration(false); },
                                 .hasSessionImport = [this] { return importPreview().has_value(); },
                             })
{
    QObject::connect(&configuration_, &ConfigurationState::objectWillChange, this,
                     &AppModel::objectWillChange);
    QObject::connect(&configuration_, &ConfigurationState::fontSizeChanged, this,
                     &TerminalWindowHost::fontSizeChanged);
    QObject::connect(&configuration_, &ConfigurationState::optionAsMetaChanged, this,
                     &TerminalWindowHost::optionAsMetaChanged);
    QObject::connect(&windows_, &WindowRegistry::objectWillChange, this, &AppModel::objectWillChange);
    QObject::connect(&windows_, &WindowRegistry::sessionChanged, this, &AppModel::sessionChanged);
    QObject::connect(&imports_, &SessionImports::objectWillChange, this, &AppModel::objectWillChange);
    QObject::connect(&trust_, &TrustImports::objectWillChange, this, &AppModel::objectWillChange);
    // Confirmation sheets attach to the SSH Agent window, which a request brings up.
    agent_.confirmationWindow = [model = QPointer<AppModel>(this)]() -> QWidget * {
        if (!model)
            return nullptr;
        model->showManagedAgent();
        return &model->agentController_->window();
    };
    agent_.showFilePanel = [model = QPointer<AppModel>(this)](const AgentFilePanel &panel,
                                                              AgentFilePanelAnswer answer) {
        if (model)
            model->showAgentFilePanel(panel, std::move(answer));
    };
}

AppModel::~AppModel() = default;

LaunchServices AppModel::launchServices()
{
    return {
        .helperDirectory = services_.helperDirectory,
        .agentSocket = [this](const kit::ConnectionProfile &profile,
                              bool allowForwarding) { return agentSocket(profile, allowForwarding); },
        .place = [this](std::unique_ptr<TerminalSession> session,
                        TerminalWindowController *window) { replace(std::move(session), window); },
    };
}

void AppModel::configurationWindowShown(QWidget *window)
{
    setConfigurationWindow(window);
    services_.configurationWindowShown(*this);
}

bool AppModel::categoryAvailable(const std::string &path) const
{
    return app::categoryAvailable(path, isReconfiguring());
}

TerminalWindowController &AppModel::addTerminalWindow(std::unique_ptr<TerminalWindowController> controller)
{
    return windows_.add(std::move(controller));
}

void AppModel::replace(std::unique_ptr<TerminalSession> session, TerminalWindowController *window)
{
    if (isReconfiguring())
        finishReconfiguration();
    windows_.replace(std::move(session), window);
    windows_.hideConfigurationWindow();
}

void AppModel::replace(std::unique_ptr<TerminalSession> session, bool inNewWindow)
{
    replace(std::move(session), inNewWindow ? nullptr : terminalController());
}

void AppModel::removeWindow(TerminalWindowController &controller)
{
    // The registry stops the session first; the controller goes only later.
    const bool wasLast = windows_.remove(controller);
    controller.workspace().discardTransferResume();
    if (wasLast)
        showConfiguration(false);
}

void AppModel::showConfiguration(bool reset)
{
    // The draft from before a live reconfiguration comes back.
    if (isReconfiguring())
        finishReconfiguration();
    if (reset) {
        setHostKeyImportNotice(std::nullopt);
        setDraft(defaultSettings());
        setSavedName("");
        setSelection(std::nullopt);
        setCategory("Session");
        setConnectionError(std::nullopt);
    }
    if (draft().kind == kit::ConnectionKind::serial && category() == "Session")
        refreshSerialDevices();
    windows_.showConfigurationWindow();
    requestConfigurationFocus();
}

void AppModel::cancelConfiguration()
{
    if (isReconfiguring()) {
        TerminalWindowController *reconfigured = reconfiguration_.window();
        finishReconfiguration();
        if (reconfigured)
            activate(*reconfigured);
    }
    if (TerminalWindowController *current = terminalController(); current && session()) {
        windows_.hideConfigurationWindow();
        services_.presentTerminalWindow(*current);
    } else {
        services_.terminateApplication();
    }
}

} // namespace app
