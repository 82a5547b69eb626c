/*
 * The Session menu's commands on a terminal window's current session: the event log window, the
 * helper's rekey and Break, disconnecting, resetting the terminal, its scrollback cleared or
 * copied whole. The shell routes the menu items here (menu_commands.h names the slots).
 */
#include "app/window/terminal_window_controller.h"

#include "app/eventlog/event_log_window.h"
#include "app/session/session_workspace.h"

namespace app {

void TerminalWindowController::showEventLog()
{
    if (!eventLogController_ || &eventLogController_->session() != &workspace_->session()) {
        closeEventLog();
        eventLogController_ = std::make_unique<EventLogWindowController>(workspace_->session());
    }
    refreshWindowLevel();
    eventLogController_->showWindow();
    eventLogController_->window().raise();
    eventLogController_->window().activateWindow();
}

void TerminalWindowController::repeatKeyExchange()
{
    workspace_->session().nativeRequests().repeatKeyExchange();
}

void TerminalWindowController::sendBreak() { workspace_->session().nativeRequests().sendBreak(); }

void TerminalWindowController::disconnectSession() { workspace_->session().stop(); }

void TerminalWindowController::resetTerminal() { workspace_->session().resetTerminal(); }

void TerminalWindowController::clearScrollback() { workspace_->session().screen().clearScrollback(); }

void TerminalWindowController::copyAll()
{
    TerminalSession &session = workspace_->session();
    if (const std::string text = session.copy(true); !text.empty())
        session.clipboardWriter(text);
}

} // namespace app
