/*
 * findCanvas: a session's terminal view inside a window, searched depth first in pre-order over
 * the widget tree (children in their stacking order, first child first). A canvas counts when no
 * session is asked for, or when its grid source's session is that very session object; a canvas
 * of another session is passed over but the widgets inside it are still searched.
 */
#pragma once

class QWidget;

namespace app {

class TerminalCanvas;
class TerminalSession;

namespace verification {

TerminalCanvas *findCanvas(QWidget *view, const TerminalSession *session = nullptr);

} // namespace verification
} // namespace app
