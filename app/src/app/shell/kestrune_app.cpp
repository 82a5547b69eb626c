/*
 * KestruneApp: start-up of the application's objects and windows, the menu commands carried out
 * on the model, the update controller and the focused widget (session commands go to the current
 * terminal window's controller), and the program entry with its single-instance check and the
 * desktop's light or dark look.
 */
#include "app/shell/kestrune_app.h"

#include "app/application/app_model.h"
#include "app/appearance/desktop_appearance.h"
#include "app/canvas/terminal_canvas.h"
#include "app/config/content_view.h"
#include "app/config/product_links.h"
#include "app/preferences/settings_view.h"
#include "app/session/standard_descriptors.h"
#include "app/application/app_delegate.h"
#include "app/shell/application_menus.h"
#include "app/shell/cascade_slot.h"
#include "app/shell/quit_signals.h"
#include "app/shell/single_instance.h"
#include "app/ui/popup_escape.h"
#include "app/ui/window_placement.h"
#include "app/ui/window_style.h"
#include "app/updates/app_updates.h"
#include "app/verification/core/run_if_requested.h"
#include "app/window/bring_to_front.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QProcessEnvironment>
#include <QVBoxLayout>

#include <csignal>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace app {

namespace {

// Passphrases and keys sit in this process while their fields are open: a crash writes no core
// file. Only the soft limit goes to 0, so the shells of local terminals may raise theirs again;
// and the program stays dumpable, so its user may still attach a debugger to it.
void refuseCoreFiles()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_CORE, &limit) != 0)
        return;
    limit.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &limit);
}

// A window of its own around one content widget, sized by it.
std::unique_ptr<QWidget> windowAround(QWidget *content, const char *title, const char *name)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(QString::fromUtf8(title));
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content->setParent(window.get());
    layout->addWidget(content);
    return window;
}

// The widget that answers copy and paste: the focused one or the nearest of its parents that
// has the operation, as a responder chain would.
bool sendToResponder(const char *operation, CanvasAction canvasAction)
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto *canvas = qobject_cast<TerminalCanvas *>(widget)) {
            if (canvas->isEnabled(canvasAction))
                canvas->perform(canvasAction);
            return true;
        }
        if (widget->metaObject()->indexOfMethod(QByteArray(operation) + "()") >= 0)
            return QMetaObject::invokeMethod(widget, operation);
        if (widget->isWindow())
            break;
    }
    return false;
}

// The model's termination request is the delegate's quit, with its question; a requested
// self-verification run starts once the configuration window is on screen.
AppModelServices servicesQuittingThrough(KestruneApp &kestrune)
{
    AppModelServices services;
    services.terminateApplication = [&kestrune] { kestrune.delegate().requestQuit(); };
    services.configurationWindowShown = &verification::runIfRequested;
    return services;
}

// The display the windows show on, or nothing on a platform that shows them nowhere.
std::optional<std::string> windowDisplay()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return std::nullopt;
    const char *variable = platform == QLatin1String("wayland") ? "WAYLAND_DISPLAY" : "DISPLAY";
    return (platform + QLatin1Char(' ') + qEnvironmentVariable(variable)).toStdString();
}

} // namespace

KestruneApp::KestruneApp(QObject *parent)
    : QObject(parent), settings_(QSettings::NativeFormat, QSettings::UserScope, "kestrune", "kestrune"),
      model_(std::make_unique<AppModel>(servicesQuittingThrough(*this))),
      updates_(std::make_unique<AppUpdates>(AppUpdates::buildFeedValue(),
                                            QProcessEnvironment::systemEnvironment(), settings_)),
      delegate_(std::make_unique<AppDelegate>())
{
    contentView_ = new ContentView(*model_);
    configurationWindow_ = windowAround(contentView_, configurationTitle, "configuration");
    menus_ = std::make_unique<ApplicationMenus>([this] { return menuState(); },
                                                [this](MenuCommand command) { perform(command); });
    connect(contentView_, &ContentView::openRequested, model_.get(), &AppModel::openDraft);
    connect(contentView_, &ContentView::applyRequested, model_.get(), &AppModel::applySettings);
    connect(contentView_, &ContentView::cancelRequested, model_.get(), &AppModel::cancelConfiguration);

    // The menus follow the model (which also announces the current window's session), the
    // update controller, the configuration window's undo actions and the focus.
    connect(model_.get(), &AppModel::objectWillChange, menus_.get(), &ApplicationMenus::scheduleRefresh);
    connect(updates_.get(), &AppUpdates::canCheckChanged, menus_.get(), &ApplicationMenus::scheduleRefresh);
    connect(&contentView_->undoRegistry(), &UndoRegistry::changed, menus_.get(),
            &ApplicationMenus::scheduleRefresh);
    connect(qApp, &QApplication::focusChanged, menus_.get(), &ApplicationMenus::scheduleRefresh);

    // Closing the last window keeps the application running with its menus.
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
    // A second instance (over a store of its own) opens its window a cascade step from the
    // first's, not on top of it.
    const std::optional<std::string> display = windowDisplay();
    const std::optional<std::string> record = display ? CascadeSlot::defaultRecordPath() : std::nullopt;
    if (record)
        cascadeSlot_ = std::make_unique<CascadeSlot>(*record, *display);
    openWithMenus(*configurationWindow_, QGuiApplication::primaryScreen(),
                  cascadeSlot_ ? cascadeSlot_->slot() : 0);
}

KestruneApp::~KestruneApp() { qApp->removeEventFilter(this); }

bool KestruneApp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->windowType() == Qt::Window) {
            menus_->install(*widget);
            if (widget == configurationWindow_.get())
                configurationAppeared();
        }
    }
    return QObject::eventFilter(watched, event);
}

void KestruneApp::openWithMenus(QWidget &window, const QScreen *screen, int cascadeSlot)
{
    // Centred by its size, the window has its menu bar already: a bar added as it shows would
    // make it grow after it was placed.
    menus_->install(window);
    openCentred(window, screen, cascadeSlot);
}

void KestruneApp::configurationAppeared()
{
    // The appearance action: the delegate learns the model, the application comes forward.
    delegate_->model = model_.get();
    configurationWindow_->raise();
    configurationWindow_->activateWindow();
}

bool KestruneApp::configurationIsActive() const
{
    QWidget *active = QApplication::activeWindow();
    return active && active == configurationWindow_.get();
}

void KestruneApp::showConfigurationWindow() { bringToFront(*configurationWindow_); }

void KestruneApp::showSettings()
{
    // First centred where the configuration window is; after that where it was last.
    if (!settingsWindow_) {
        settingsWindow_ =
            windowAround(new SettingsView(model_->configuration(), *updates_), settingsTitle, "settings");
        openWithMenus(*settingsWindow_, configurationWindow_->screen());
    }
    bringToFront(*settingsWindow_);
}

MenuState KestruneApp::menuState() const
{
    MenuState state = app::menuState(*model_, *updates_);
    state.hasActiveWindow = QApplication::activeWindow() != nullptr;
    if (configurationIsActive()) {
        const UndoRegistry &undo = contentView_->undoRegistry();
        state.canUndo = undo.canUndo();
        state.canRedo = undo.canRedo();
        state.undoName = undo.undoActionName();
        state.redoName = undo.redoActionName();
    }
    return state;
}

void KestruneApp::perform(MenuCommand command)
{
    if (const auto slot = menuItem(command).windowCommand) {
        if (TerminalWindowController *controller = model_->terminalController())
            (controller->*slot)();
        return;
    }
    switch (command) {
    case MenuCommand::about: model_->showAbout(); break;
    case MenuCommand::checkForUpdates: updates_->requestCheck(); break;
    case MenuCommand::preferences: showSettings(); break;
    case MenuCommand::quit: delegate_->requestQuit(); break;
    case MenuCommand::newSession: model_->showConfiguration(true); break;
    case MenuCommand::localTerminal: model_->localTerminal(); break;
    case MenuCommand::sftpConsole: model_->openSFTPConsole(model_->draft()); break;
    case MenuCommand::printTerminal: model_->printTerminal(); break;
    case MenuCommand::configuration: model_->showConfiguration(false); break;
    case MenuCommand::duplicateSession: model_->duplicateSession(); break;
    case MenuCommand::restartSession: model_->reconnect(); break;
    case MenuCommand::importHostKeys: model_->chooseImportHostKeys(); break;
    case MenuCommand::importHostCAs: model_->chooseImportHostCAs(); break;
    case MenuCommand::importSessions: model_->chooseImportSessions(); break;
    case MenuCommand::exportSessions: model_->chooseExportSessions(); break;
    case MenuCommand::showAppData: model_->showAppDataInFinder(); break;
    case MenuCommand::sshAgent: model_->showManagedAgent(); break;
    case MenuCommand::sshKeys: model_->showKeyManager(); break;
    case MenuCommand::fileTransfer: model_->showFileTransfer(); break;
    case MenuCommand::undo:
        if (configurationIsActive())
            contentView_->undoRegistry().undo();
        break;
    case MenuCommand::redo:
        if (configurationIsActive())
            contentView_->undoRegistry().redo();
        break;
    case MenuCommand::copy:
    case MenuCommand::paste: copyOrPaste(command); break;
    case MenuCommand::changeSettings: model_->changeSettings(); break;
    case MenuCommand::minimize:
        if (QWidget *active = QApplication::activeWindow())
            active->showMinimized();
        break;
    case MenuCommand::zoom: zoomActiveWindow(); break;
    case MenuCommand::bringAllToFront:
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() == Qt::Window)
                window->raise();
        break;
    case MenuCommand::help: QDesktopServices::openUrl(productHelpPage()); break;
    case MenuCommand::support: QDesktopServices::openUrl(productSupportPage()); break;
    default: break;
    }
}

void KestruneApp::copyOrPaste(MenuCommand command)
{
    if (command == MenuCommand::copy)
        sendToResponder("copy", CanvasAction::copy);
    else
        sendToResponder("paste", CanvasAction::paste);
}

void KestruneApp::zoomActiveWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (auto *terminal = qobject_cast<TerminalHostWindow *>(active))
        terminal->zoom();
    else if (active)
        active->isMaximized() ? active->showNormal() : active->showMaximized();
}

int KestruneApp::run(int argc, char **argv)
{
    refuseCoreFiles();
    ensureStandardDescriptors();
    // Writes to a closed pipe or socket fail with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    installWindowStyle();
    QApplication application(argc, argv);
    keepEscapeInPopups();
    // No display name: Qt would append it to every window title on X11, and windows carry
    // their own titles ("Kestrune Configuration", "<session> — Kestrune"). Untitled alerts
    // fall back to this name.
    QApplication::setApplicationName(QStringLiteral("Kestrune"));

    // A process started for verification, or over a store of its own, is a process of its own:
    // never forwarded to a running instance (whose answer would end it with a silent success),
    // and a verification run without a usable store is refused once its window shows.
    const bool ownProcess = verification::verificationRequested() ||
                            QProcessEnvironment::systemEnvironment().contains(QStringLiteral("APP_STORE"));
    SingleInstance instance(SingleInstance::defaultSocketPath());
    if (!ownProcess && instance.claim() == SingleInstance::Claim::forwarded)
        return 0;

    KestruneApp kestrune;
    // Starting the program again asks for the configuration window, whatever is on screen.
    connect(&instance, &SingleInstance::reopenRequested, &kestrune,
            [&kestrune] { kestrune.delegate().reopen(false); });
    // A quit asked from outside is answered like the Quit item.
    QuitSignals termination;
    connect(&termination, &QuitSignals::quitRequested, &kestrune,
            [&kestrune] { kestrune.delegate().requestQuit(); });
    // The desktop's light or dark look; a process of its own keeps the look its run asks for.
    std::unique_ptr<DesktopAppearance> desktopAppearance;
    if (!ownProcess)
        desktopAppearance = std::make_unique<DesktopAppearance>(QDBusConnection::sessionBus());
    kestrune.showConfigurationWindow();
    return application.exec();
}

} // namespace app
