/*
 * The default self-test's first phase: the application's name and menus, the engine's encoding
 * and character-class catalogues, saved sessions through the model on the run's real sessions
 * file, and a local shell on a pseudo-terminal that takes synthetic key events, a new window
 * size and Control-C, exits and is reaped, then four disconnected children; then the terminal
 * settings and Restart steps (default_selftest_terminal_settings.h). The run ends early after
 * the shell's exit when APP_SELFTEST_SUITE is exactly "control-event".
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <QPointer>

namespace app {

class AppModel;
class TerminalCanvas;
class TerminalSession;

namespace verification {

enum class FirstPhaseEnd { completed, controlEvent };

// The PTY test session (its shell has exited), its window and its terminal view, which the
// terminal settings steps use after the first half of the phase.
struct PtyTest {
    QPointer<TerminalSession> session;
    QPointer<QWidget> window;
    QPointer<TerminalCanvas> view;
};

// Throws kit::ProfileError "No terminal view" when the PTY window or its view is missing, and
// whatever a save or a launch throws. On the early end the PTY test session is stopped.
Task<FirstPhaseEnd> firstPhase(AppModel &model, const Check &check);

// The whole first phase as a check group, so it can also run alone.
Task<> firstPhaseChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app
