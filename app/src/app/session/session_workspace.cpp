/*
 * SessionWorkspace: the session swap, the restart test, and the forwarding of every published
 * change signal of the current session (and of its helper requests) as the workspace's own.
 */
#include "app/session/session_workspace.h"

namespace app {

SessionWorkspace::SessionWorkspace(std::unique_ptr<TerminalSession> session, QObject *parent)
    : QObject(parent), session_(std::move(session))
{
    observeSession();
}

SessionWorkspace::~SessionWorkspace() = default;

std::unique_ptr<TerminalSession> SessionWorkspace::replaceSession(std::unique_ptr<TerminalSession> session)
{
    emit objectWillChange();
    std::swap(session_, session);
    observeSession();
    emit sessionChanged();
    emit changed();
    return session;
}

void SessionWorkspace::setRestarting(bool restarting)
{
    if (isRestarting_ == restarting)
        return;
    emit objectWillChange();
    isRestarting_ = restarting;
    emit isRestartingChanged();
    emit changed();
}

bool SessionWorkspace::canReconnect() const
{
    return !isRestarting_ && !session_->isRunning() && !session_->hasChildProcess() &&
           (wasLocal || profile.has_value());
}

void SessionWorkspace::discardTransferResume()
{
    if (!transferResume)
        return;
    transferResume->discard();
    transferResume.reset();
}

void SessionWorkspace::observeSession()
{
    observation_.follow(*session_, this, [this] { emit changed(); });
}

} // namespace app
