/*
 * SessionChanges (session_changes.h): the session's own signals and those of its helper
 * requests, each connected to the one callback.
 */
#include "app/session/session_changes.h"

#include "app/session/terminal_session.h"

namespace app {

void SessionChanges::follow(TerminalSession &session, QObject *context, const std::function<void()> &changed)
{
    clear();
    for (void (TerminalSession::*signal)() :
         {&TerminalSession::optionsChanged, &TerminalSession::eventLogChanged, &TerminalSession::stateChanged,
          &TerminalSession::isRunningChanged, &TerminalSession::titleChanged,
          &TerminalSession::bellAttentionGenerationChanged, &TerminalSession::inputErrorChanged,
          &TerminalSession::loggingOptionsChanged, &TerminalSession::loggingErrorChanged})
        connections_.push_back(QObject::connect(&session, signal, context, changed));
    // A session that goes with its window changes what its followers show too.
    connections_.push_back(QObject::connect(&session, &QObject::destroyed, context, changed));
    NativeHelperRequests *requests = &session.nativeRequests();
    for (void (NativeHelperRequests::*signal)() :
         {&NativeHelperRequests::promptChanged, &NativeHelperRequests::rekeyChanged,
          &NativeHelperRequests::serialBreakChanged})
        connections_.push_back(QObject::connect(requests, signal, context, changed));
}

void SessionChanges::clear()
{
    for (const QMetaObject::Connection &connection : connections_)
        QObject::disconnect(connection);
    connections_.clear();
}

} // namespace app
