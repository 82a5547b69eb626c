/*
 * The scrollbar scenarios' history and hold on a canvas's scroller (scrollbar_control.h). The canvas counts
 * the actions it handles, which is how a send knows it was heard.
 */
#include "app/verification/windowbehaviour/scrollbar_control.h"

#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_grid_painter.h"
#include "app/verification/core/require.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <cstdint>

namespace app::verification {

std::string historyText(std::string_view prefix, int lines)
{
    std::string text;
    for (int line = 0; line < lines; ++line)
        text += std::string(prefix) + std::to_string(line) + "\r\n";
    return text;
}

QScrollBar &scrollbarControl(TerminalCanvas &canvas)
{
    const QList<QScrollBar *> children = canvas.findChildren<QScrollBar *>(Qt::FindDirectChildrenOnly);
    require(!children.isEmpty(), "Native scrollbar missing");
    canvas.setNeedsLayout();
    canvas.layoutNow();
    canvas.update();
    canvas.repaint();
    return *children.front();
}

bool sendScrollerAction(TerminalCanvas &canvas, double value)
{
    QScrollBar &scroller = *canvas.scroller();
    const std::uint64_t before = canvas.scrollerActionCount();
    {
        // With tracking on, moving the slider is itself an action: the position alone moves here.
        const QSignalBlocker quiet(scroller);
        scroller.setSliderPosition(int(value * scroller.maximum()));
    }
    scroller.triggerAction(QAbstractSlider::SliderMove);
    return canvas.scrollerActionCount() > before;
}

double scrollerDoubleValue(const QScrollBar &scroller)
{
    if (scroller.maximum() == 0)
        return 1.0;
    return double(scroller.value()) / scroller.maximum();
}

int knobStyleNumber(const QScrollBar &scroller)
{
    const QString style = scroller.property(TerminalGridPainter::knobStyleProperty).toString();
    if (style == QStringLiteral("light"))
        return 2;
    if (style == QStringLiteral("dark"))
        return 1;
    return 0;
}

} // namespace app::verification
