/*
 * The terminal-view search (find_canvas.h).
 */
#include "app/verification/core/find_canvas.h"

#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_grid_source.h"

#include <QWidget>

namespace app::verification {

TerminalCanvas *findCanvas(QWidget *view, const TerminalSession *session)
{
    if (!view)
        return nullptr;
    if (auto *canvas = qobject_cast<TerminalCanvas *>(view);
        canvas && (!session || canvas->source().session() == session))
        return canvas;
    for (QObject *child : view->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            if (TerminalCanvas *found = findCanvas(widget, session))
                return found;
    return nullptr;
}

} // namespace app::verification
