/*
 * AppModel's terminal windows: the list of TerminalWindowControllers, putting a session into a
 * new or reused window, the current window and session (its workspace's changes re-announced),
 * the close question for a running session, removing a closed window, stopping every session,
 * and the configuration window shown, hidden and kept above floating terminal windows.
 */
#include "app/application/app_model.h"

#include "app/session/session_workspace.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"
#include "app/window/window_level.h"

#include <QPushButton>

#include <algorithm>

namespace app {

namespace {

constexpr int disconnectResponse = 1000;

} // namespace

TerminalWindowController *AppModel::terminalController() const { return terminalController_; }

TerminalWindowController &
AppModel::addTerminalWindow(std::unique_ptr<TerminalWindowController> controller)
{
    terminalWindows_.push_back(std::move(controller));
    return *terminalWindows_.back();
}

bool AppModel::isListed(const TerminalWindowController *controller) const
{
    return std::any_of(terminalWindows_.begin(), terminalWindows_.end(),
                       [&](const auto &each) { return each.get() == controller; });
}

SessionWorkspace *AppModel::currentWorkspace() const
{
    return terminalController_ ? &terminalController_->workspace() : nullptr;
}

void AppModel::replace(std::unique_ptr<TerminalSession> session, TerminalWindowController *window)
{
    if (isReconfiguring())
        finishReconfiguration();
    if (window) {
        SessionWorkspace &workspace = window->workspace();
        workspace.session().stop();
        // The old session may be the sender of what led here; it goes once control returns.
        workspace.replaceSession(std::move(session)).release()->deleteLater();
        window->observeSession();
    } else {
        window = &addTerminalWindow(
            std::make_unique<TerminalWindowController>(*this, std::move(session)));
    }
    for (const auto &each : terminalWindows_)
        each->refreshWindowLevel();
    refreshConfigurationWindowLevel();
    activate(*window);
    services_.presentTerminalWindow(*window);
    hideConfigurationWindow();
}

void AppModel::replace(std::unique_ptr<TerminalSession> session, bool inNewWindow)
{
    replace(std::move(session), inNewWindow ? nullptr : terminalController());
}

void AppModel::activate(TerminalWindowController &controller)
{
    if (!isListed(&controller))
        return;
    terminalController_ = &controller;
    setSession(&controller.workspace().session());
    QObject::disconnect(currentWorkspaceObservation_);
    currentWorkspaceObservation_ = QObject::connect(&controller.workspace(),
                                                    &SessionWorkspace::changed, this,
                                                    &AppModel::objectWillChange);
}

void AppModel::activateWindow(const SessionWorkspace &workspace)
{
    for (const auto &controller : terminalWindows_)
        if (&controller->workspace() == &workspace) {
            activate(*controller);
            return;
        }
}

bool AppModel::confirmReplacement(TerminalSession *session, QWidget *window,
                                  std::function<void()> confirmed)
{
    if (!session || !session->isRunning() || !session->options().warnOnClose || isTest())
        return true;
    auto *sheet = new PromptSheet(window, SheetStyle::warning, "Disconnect the current session?",
                                  "Commands in this session may stop when it disconnects.");
    QPushButton *disconnect = sheet->addButton("Disconnect and Continue", disconnectResponse);
    sheet->addButton("Cancel", disconnectResponse + 1);
    sheet->setDefaultButton(disconnect);
    QObject::connect(sheet, &QDialog::finished, sheet, [run = std::move(confirmed)](int response) {
        if (response == disconnectResponse && run)
            run();
    });
    sheet->begin();
    return false;
}

void AppModel::removeWindow(TerminalWindowController &controller)
{
    const auto found = std::find_if(terminalWindows_.begin(), terminalWindows_.end(),
                                    [&](const auto &each) { return each.get() == &controller; });
    controller.workspace().session().stop();
    if (found == terminalWindows_.end())
        return;
    // The controller is inside its own close notice: it goes once that has returned.
    found->release()->deleteLater();
    terminalWindows_.erase(found);

    for (const auto &each : terminalWindows_)
        each->refreshWindowLevel();
    refreshConfigurationWindowLevel();

    if (terminalController_ != &controller)
        return;
    terminalController_ = nullptr;
    setSession(nullptr);
    QObject::disconnect(currentWorkspaceObservation_);
    if (!terminalWindows_.empty()) {
        TerminalWindowController &last = *terminalWindows_.back();
        activate(last);
        last.window()->show();
        last.window()->raise();
        last.window()->activateWindow();
    } else {
        showConfiguration(false);
    }
}

void AppModel::disconnectAll()
{
    for (const auto &controller : terminalWindows_)
        controller->workspace().session().stop();
}

std::vector<TerminalSession *> AppModel::runningSessions() const
{
    std::vector<TerminalSession *> running;
    for (const auto &controller : terminalWindows_)
        if (controller->workspace().session().isRunning())
            running.push_back(&controller->workspace().session());
    return running;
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
    if (configurationWindow_) {
        configurationWindow_->show();
        configurationWindow_->raise();
        configurationWindow_->activateWindow();
    }
    requestConfigurationFocus();
}

void AppModel::cancelConfiguration()
{
    if (isReconfiguring()) {
        TerminalWindowController *reconfigured =
            reconfigurationSession_ ? windowShowing(*reconfigurationSession_) : nullptr;
        finishReconfiguration();
        if (reconfigured)
            activate(*reconfigured);
    }
    if (TerminalWindowController *current = terminalController(); current && session_) {
        hideConfigurationWindow();
        services_.presentTerminalWindow(*current);
    } else {
        services_.terminateApplication();
    }
}

void AppModel::hideConfigurationWindow()
{
    if (configurationWindow_)
        configurationWindow_->hide();
}

void AppModel::setConfigurationWindow(QWidget *window)
{
    configurationWindow_ = window;
    for (const auto &controller : terminalWindows_)
        controller->refreshWindowLevel();
    refreshConfigurationWindowLevel();
}

void AppModel::refreshConfigurationWindowLevel()
{
    if (!configurationWindow_)
        return;
    const bool onTop = std::any_of(terminalWindows_.begin(), terminalWindows_.end(),
                                   [](const auto &each) {
                                       return each->workspace().session().options().keepWindowOnTop;
                                   });
    setWindowLevel(*configurationWindow_, onTop ? WindowLevel::floating : WindowLevel::normal);
}

} // namespace app
