/*
 * The full-screen scrollbar self-test's three steps around every full-screen change: the
 * geometry check (the full-screen flag, the scroller, the text origin, the session's grid and
 * the kernel's), the change asked for by the window's toggle or by Alt-Return and awaited
 * through the window's settled notice, and one synthetic key for the window's canvas.
 */
#pragma once

#include "app/canvas/terminal_grid_geometry.h"
#include "app/canvas/terminal_grid_metrics.h"
#include "app/tasks/task.h"
#include "app/verification/core/synthetic_input.h"

#include <QSizeF>

#include <optional>

class QScrollBar;

namespace app {

class TerminalCanvas;
class TerminalHostWindow;
class TerminalSession;

namespace verification {

// What the geometry check reads of the window, its canvas and its session.
struct FullScreenGeometryReading {
    bool fullScreen = false;
    bool scrollerHidden = true;
    double scrollerWidth = 0;
    double textOriginX = 0;
    QSizeF canvas;
    CellSize cell;
    // The sunken edge and the text padding of the session's options, on each side.
    double inset = 0;
    GridSize session;
    // Absent when the pseudo-terminal is closed or the query failed.
    std::optional<GridSize> kernel;
};

// The window is in full screen exactly when `inFullScreen`, the scroller is hidden exactly when
// not `shown` and 16 or 0 wide, the text begins right of a shown scrollbar (so one on the left),
// and the session and the kernel hold the whole cells the canvas has room for, the scrollbar
// taking its width from the columns alone.
bool geometryAgrees(const FullScreenGeometryReading &reading, bool inFullScreen, bool shown);

// The terminal window under test.
struct FullScreenContext {
    TerminalHostWindow *window;
    TerminalCanvas *canvas;
    QScrollBar *scroller;
    TerminalSession *session;
};

// The canvas laid out and drawn, then read; ProfileError "Unexpected scrollbar, text origin or
// PTY grid in full screen." (or "... in a window.") when geometryAgrees does not hold.
void verifyGeometry(const FullScreenContext &context, bool inFullScreen, bool shown);

// Enters (`to`) or leaves full screen through the window's toggle, or through Alt-Return
// (`byShortcut`), waits up to 6 s for the window to settle there, then verifyGeometry with
// `showing`. ProfileError "AppKit did not finish the full-screen transition." without the notice.
Task<> transition(FullScreenContext context, bool to, bool showing, bool byShortcut);

// The canvas made the window's focus, then the key pressed on the window; its effects have
// happened when this returns.
void deliverKey(const FullScreenContext &context, const KeyEvent &key);

} // namespace verification
} // namespace app
