/*
 * The accessibility interface of a terminal canvas (terminal_canvas_accessible.h).
 */
#include "app/canvas/terminal_canvas_accessible.h"

#include "app/canvas/terminal_accessible_text.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_grid_source.h"

#include <algorithm>

namespace app {

namespace {

QAccessibleInterface *canvasFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String(TerminalCanvas::staticMetaObject.className()))
        if (auto *canvas = qobject_cast<TerminalCanvas *>(object))
            return new TerminalCanvasAccessible(canvas);
    return nullptr;
}

AccessibleScreen screenOf(const TerminalCanvas &canvas) { return AccessibleScreen(canvas.source().screen()); }

} // namespace

TerminalCanvasAccessible::TerminalCanvasAccessible(TerminalCanvas *canvas)
    : QAccessibleWidget(canvas, QAccessible::Terminal)
{
}

void TerminalCanvasAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(canvasFactory);
        return true;
    }();
    (void)installed;
}

TerminalCanvas *TerminalCanvasAccessible::canvas() const { return static_cast<TerminalCanvas *>(widget()); }

QString TerminalCanvasAccessible::visibleText() const
{
    return QString::fromStdString(canvas()->visibleText());
}

QString TerminalCanvasAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return visibleText();
    return QAccessibleWidget::text(t);
}

void *TerminalCanvasAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

void TerminalCanvasAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int TerminalCanvasAccessible::cursorPosition() const
{
    const TerminalScreenView &screen = canvas()->source().screen();
    const TerminalScreenView::Cursor cursor = screen.cursor();
    return AccessibleScreen::caretOffset(screen, visibleText(), cursor.column, cursor.row);
}

QString TerminalCanvasAccessible::text(int startOffset, int endOffset) const
{
    const QString all = visibleText();
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, all.size());
    const qsizetype end = std::clamp<qsizetype>(endOffset < 0 ? all.size() : endOffset, start, all.size());
    return all.mid(start, end - start);
}

int TerminalCanvasAccessible::characterCount() const { return int(visibleText().size()); }

QRect TerminalCanvasAccessible::characterRect(int offset) const
{
    const std::optional<AccessibleScreen::Place> place = screenOf(*canvas()).placeOf(offset);
    if (!place)
        return {};
    const QRectF cell =
        canvas()->geometry().cellRect(place->column, place->row, place->width, canvas()->cellSize());
    return QRect(canvas()->mapToGlobal(cell.topLeft().toPoint()), cell.size().toSize());
}

int TerminalCanvasAccessible::offsetAtPoint(const QPoint &point) const
{
    const TerminalGridSource &source = canvas()->source();
    const auto cell =
        canvas()->geometry().cellAt(canvas()->mapFromGlobal(QPointF(point)), canvas()->cellSize(),
                                    GridSize{source.columns(), source.rows()});
    if (!cell)
        return -1;
    return screenOf(*canvas()).offsetOf(cell->column, cell->row);
}

QString TerminalCanvasAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace app
