/*
 * AppModel's restart and duplication of the current terminal window's session: "Restart
 * Session" replays the window's SessionWorkspace record into the same window, "Duplicate
 * Session" into a new one, through the launchers of app_model_connect.cpp.
 */
#include "app/application/app_model.h"

#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

namespace app {

bool AppModel::canReconnect() const
{
    const SessionWorkspace *workspace = currentWorkspace();
    return workspace && workspace->canReconnect();
}

void AppModel::reconnect()
{
    TerminalWindowController *window = terminalController();
    if (!window || !window->workspace().canReconnect())
        return;
    const QPointer<SessionWorkspace> workspace = &window->workspace();
    workspace->setRestarting(true);
    if (workspace->wasLocal)
        localTerminal(workspace->localOptions, workspace->localLogging, window);
    else if (workspace->profile)
        connect(*workspace->profile, window);
    if (workspace)
        workspace->setRestarting(false);
}

bool AppModel::canDuplicateSession() const
{
    const SessionWorkspace *workspace = currentWorkspace();
    return !isReconfiguring() && workspace && (workspace->wasLocal || workspace->profile);
}

bool AppModel::duplicateSession()
{
    if (!canDuplicateSession())
        return false;
    const SessionWorkspace &workspace = *currentWorkspace();
    if (workspace.wasLocal) {
        const std::size_t before = terminalWindows_.size();
        // The running session's options: a live change since it opened is duplicated too.
        localTerminal(workspace.session().options(), workspace.session().loggingOptions(),
                      nullptr);
        return terminalWindows_.size() == before + 1;
    }
    return connect(*workspace.profile, nullptr);
}

} // namespace app
