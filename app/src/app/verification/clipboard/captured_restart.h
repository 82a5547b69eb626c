/*
 * The captured-Restart step of the clipboard and mouse suites' live roads: the live session
 * stopped and awaited, Restart, the new session checked against what the old one captured while
 * the draft says otherwise, then that one stopped and awaited in turn.
 */
#pragma once

#include "app/tasks/task.h"

#include <QPointer>

#include <functional>
#include <string>

namespace app {

class AppModel;
class TerminalSession;

namespace verification {

// A suite's wait for a stopped session's child to end.
using SessionEnd = std::function<Task<>(TerminalSession &)>;

// `live` stopped and awaited with `awaitEnd`, then the model's Restart: its new session must be
// another one for which `holds` is true, else kit::ProfileError(failure); then it is stopped and
// awaited too. Answers it.
Task<TerminalSession *> restartCaptured(AppModel &model, QPointer<TerminalSession> live, SessionEnd awaitEnd,
                                        std::function<bool(const TerminalSession &)> holds,
                                        std::string failure);

} // namespace verification
} // namespace app
