/*
 * AppModel's start-up (app_model.h): the services' defaults, the configuration state's changes
 * announced as the model's, and the current session.
 */
#include "app/application/app_model.h"

#include "app/model/helper_programs.h"
#include "app/verification/run_if_requested.h"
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
            controller.window()->show();
            controller.window()->raise();
            controller.window()->activateWindow();
        };
    }
    if (!services.terminateApplication)
        services.terminateApplication = [] { QCoreApplication::quit(); };
    return services;
}

} // namespace

AppModel::AppModel(AppModelServices services, QObject *parent)
    : TerminalWindowHost(parent), configuration_(services.discoverSerialDevices),
      services_(withDefaults(std::move(services)))
{
    QObject::connect(&configuration_, &ConfigurationState::objectWillChange, this,
                     &AppModel::objectWillChange);
    QObject::connect(&configuration_, &ConfigurationState::fontSizeChanged, this,
                     &TerminalWindowHost::fontSizeChanged);
    QObject::connect(&configuration_, &ConfigurationState::optionAsMetaChanged, this,
                     &TerminalWindowHost::optionAsMetaChanged);
}

AppModel::~AppModel() = default;

void AppModel::setSession(TerminalSession *session)
{
    publish(session_, QPointer<TerminalSession>(session), &AppModel::sessionChanged);
}

void AppModel::configurationWindowShown(QWidget *window)
{
    setConfigurationWindow(window);
    verification::runIfRequested(*this);
}

} // namespace app
