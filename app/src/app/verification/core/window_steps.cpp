/*
 * The window steps (window_steps.h).
 */
#include "app/verification/core/window_steps.h"

#include "app/canvas/terminal_canvas.h"
#include "app/verification/core/transport_views.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace app::verification {

namespace {

// A layout that was activated once ignores its widget's later size until a resize event, which
// a hidden widget does not get; invalidating it first makes activate() place the children anew.
void activateLayouts(QWidget &widget)
{
    if (QLayout *layout = widget.layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QObject *child : widget.children())
        if (auto *childWidget = qobject_cast<QWidget *>(child); childWidget && !childWidget->isWindow())
            activateLayouts(*childWidget);
}

} // namespace

void resizeWindowFrame(QWidget &window, QSize frame)
{
    // Without decorations (the offscreen platform, a window never shown) the frame is the geometry.
    const QSize decorations = window.frameGeometry().size() - window.size();
    window.resize(frame - decorations);
}

void layoutContent(QWidget &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    activateLayouts(window);
    for (TerminalCanvas *canvas : transportViews<TerminalCanvas>(&window))
        canvas->layoutNow();
}

} // namespace app::verification
