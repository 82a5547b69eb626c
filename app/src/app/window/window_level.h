/*
 * WindowLevel: a top-level window is normal or kept on top of other windows (floating). The
 * level lives on the window's platform handle (QWindow flags), so setting it never re-creates
 * or hides the widget. The terminal windows, their event-log windows and the configuration
 * window (through AppModel) use it.
 */
#pragma once

class QWidget;

namespace app {

enum class WindowLevel { normal = 0, floating = 3 };

WindowLevel windowLevel(QWidget &window);
// Changes the level only when it differs; answers whether it did.
bool setWindowLevel(QWidget &window, WindowLevel level);

} // namespace app
