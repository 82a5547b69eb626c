/*
 * SessionChanges: one subscription to every published change signal of a TerminalSession (its
 * state, options, title, event log, errors, bell, prompts, rekey and Break state), for the
 * objects that show a session and re-announce its changes as their own: a window's
 * SessionWorkspace and the File Transfer window's model.
 */
#pragma once

#include <QMetaObject>

#include <functional>
#include <vector>

class QObject;

namespace app {

class TerminalSession;

class SessionChanges {
public:
    SessionChanges() = default;
    SessionChanges(const SessionChanges &) = delete;
    SessionChanges &operator=(const SessionChanges &) = delete;
    ~SessionChanges() { clear(); }

    // From now on `changed` runs, in `context`, after each change of `session` alone; the
    // session followed before is dropped.
    void follow(TerminalSession &session, QObject *context, const std::function<void()> &changed);
    void clear();

private:
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace app
