/*
 * The window steps (window_steps.h).
 */
#include "app/verification/core/window_steps.h"

#include "app/canvas/terminal_canvas.h"
#include "app/ui/layouts_anew.h"
#include "app/verification/core/transport_views.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace app::verification {

void resizeWindowFrame(QWidget &window, QSize frame)
{
    // Without decorations (the offscreen platform, a window never shown) the frame is the geometry.
    const QSize decorations = window.frameGeometry().size() - window.size();
    window.resize(frame - decorations);
}

void layoutContent(QWidget &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    activateLayoutsAnew(window);
    for (TerminalCanvas *canvas : transportViews<TerminalCanvas>(&window))
        canvas->layoutNow();
}

} // namespace app::verification
