/*
 * The history and failed-Open phase of the scrollbar self-tests, run without and then with the
 * sunken edge by "left-scrollbar-history" and at the end of "left-scrollbar".
 */
#pragma once

#include "app/tasks/task.h"

namespace app {

class AppModel;

namespace verification {

// With the scrollbar on the left: a shell child fed 100 lines of history, the scroller's own
// action moving the view to the oldest line and back to the latest; the scrollbar hidden by a
// live reconfiguration (the same scroller hidden, zero wide and disabled, the side kept) and
// shown again at once; a serial Open of a missing device keeping the side and the helper's
// diagnostic. Closes its windows, stops every terminal window's session and prints its PASS
// line. Throws ProfileError with the failed check's sentence; errors of the launch, the
// reconfiguration and scrollbarControl pass on unchanged.
Task<> checkScrollbarHistoryAndOpen(AppModel &model, bool sunkenEdge);

} // namespace verification
} // namespace app
