/*
 * The scroll position after a live Apply, the "scroll-after-apply" self-test
 * (scrollAfterApplySelftest in core/suite_entries.h): the position rule its waits judge the view
 * by, and one of its four runs.
 */
#pragma once

#include "app/session/terminal_screen_view.h"
#include "app/tasks/task.h"

class QScrollBar;

namespace app {

class AppModel;
class TerminalSession;

namespace verification {

// With some history (total − page at least 1): at the latest line (`bottom`) the view starts
// at total − page and the knob is exactly 1.0; at the oldest it starts at 0 and the knob is
// exactly 0.0. Without history neither holds.
bool viewAtEnd(const TerminalScreenView::ScrollPosition &position, double knob, bool bottom);
// The same on the session's last scroll-bar report and the scroller's value.
bool atPosition(const TerminalSession &session, const QScrollBar &scroller, bool bottom);

// One run: a Local Terminal with the left scrollbar, 16 pt padding, the sunken edge as `edge`
// and reset-on-display-activity as `reset`, logged raw to "redraw-<edge>-<reset>.log" in the
// data folder; its history, a double-click selection, the padding removed live, and the view
// through the shell's prompt redraw, the scroller's moves and a quiet quarter second. Prints its
// PASS line, then stops the session and closes the window, also on every failure after the
// window was found; throws ProfileError with the failed step's sentence.
Task<> scrollAfterApply(AppModel &model, bool edge, bool reset);

} // namespace verification
} // namespace app
