/*
 * AppModel's terminal windows: the list of TerminalWindowControllers, the current window and
 * session, the close question for a running session, removing a closed window, and the
 * configuration window's level following the terminal windows'.
 */
#include "app/model/app_model.h"

#include "app/model/session_workspace.h"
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

void AppModel::activate(TerminalWindowController &controller)
{
    const bool listed = std::any_of(terminalWindows_.begin(), terminalWindows_.end(),
                                    [&](const auto &each) { return each.get() == &controller; });
    if (!listed)
        return;
    terminalController_ = &controller;
    setSession(&controller.workspace().session());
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
    connect(sheet, &QDialog::finished, sheet, [run = std::move(confirmed)](int response) {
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
    if (!terminalWindows_.empty()) {
        TerminalWindowController &last = *terminalWindows_.back();
        activate(last);
        last.window()->show();
        last.window()->raise();
        last.window()->activateWindow();
    } else if (configurationWindow_) {
        configurationWindow_->show();
        configurationWindow_->raise();
        configurationWindow_->activateWindow();
    }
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
