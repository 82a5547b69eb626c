/*
 * capture: the one routine through which every snapshot suite saves a picture of a window. It
 * brings the window (or the sheet attached to it) to the front as the active window, lets
 * drawing settle, writes the layout report beside the image and has the image taken, by the
 * capture broker when the run names one (window_capture_broker.h), else here
 * (layout/window_capture.h). Three rounds at most, shared by focus failures and failed attempts.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

class QWidget;

namespace app::verification {

enum class CaptureOutcome { captured, noTarget, failed };

// `window` when given; otherwise the first top-level window, in the order the windows were
// made, that can be a main window (a plain window: no dialog, sheet, tool window or popup).
QWidget *captureTarget(QWidget *window);

// Everything but the end of the run: the lines, the rounds and the attempts. `failed` comes
// after the "SNAPSHOT failed" line. Every pause goes through `sleep` (default: sleepFor).
Task<CaptureOutcome> tryCapture(std::string path, QWidget *window, bool requireFocus, WaitSleep sleep = {});

// Returns after the image was taken, or at once without a target; a third failure ends the run
// with status 1.
Task<> capture(std::string path, QWidget *window, bool requireFocus, WaitSleep sleep = {});

} // namespace app::verification
