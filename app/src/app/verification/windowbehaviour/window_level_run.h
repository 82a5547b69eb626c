/*
 * What the "window-level" self-test's phases share: the run state its first phases set up and
 * the later ones continue with, the level read from a window itself (never from the options),
 * and the draft's keep-on-top edit. Phases 1 to 6 are in window_level_checks.cpp, the restart,
 * clean-up and failed-Open phases in window_level_restart.cpp.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/windowbehaviour/typed_window_requests.h"

#include "kit/records/connection_profile.h"

#include <QPointer>
#include <QRect>

#include <utility>

class QWidget;

namespace app {

class AppModel;
class TerminalHostWindow;
class TerminalSession;
class TerminalWindowController;

namespace verification {

struct WindowLevelRun {
    explicit WindowLevelRun(kit::ConnectionProfile profile) : levelProfile(std::move(profile)) {}

    kit::ConnectionProfile levelProfile;
    QPointer<TerminalWindowController> first;
    QPointer<TerminalHostWindow> firstWindow;
    QPointer<TerminalSession> firstSession;
    QRect recordedFrame;
    QPointer<TerminalWindowController> duplicate;
};

// The window exists and sits at that level.
bool isFloating(QWidget *window);
bool isNormal(QWidget *window);

// The terminal options' keepWindowOnTop set to `on`.
TerminalOptionsChange keepOnTop(bool on);
// The draft's terminal options (the defaults when it has none) with keepWindowOnTop `on`.
void editDraftKeepOnTop(AppModel &model, bool on);

// Phases 7 to 10, from the state phase 6 leaves; its two PASS lines.
Task<> windowLevelRestartChecks(AppModel &model, WindowLevelRun run);

} // namespace verification
} // namespace app
