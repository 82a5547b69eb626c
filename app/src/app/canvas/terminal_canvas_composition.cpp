/*
 * The terminal canvas's side of text composition (terminal_canvas.h): QInputMethodEvents set or
 * commit the marked text of its TerminalComposition, committed text goes to the grid source as
 * input, and the input method's queries (cursor rectangle, selection, text) are answered from it.
 */
#include "app/canvas/terminal_canvas.h"

#include "app/canvas/terminal_grid_source.h"

#include <QInputMethodEvent>

#include <algorithm>

namespace app {

namespace {

using Range = TerminalComposition::Range;

// Qt sends the whole marked text each time; the selection is the Selection attribute, else the
// caret of the Cursor attribute, else the end of the text.
Range selectionOf(const QInputMethodEvent &event)
{
    std::optional<Range> caret;
    for (const QInputMethodEvent::Attribute &a : event.attributes()) {
        if (a.type == QInputMethodEvent::Selection)
            return {a.start, a.length};
        if (a.type == QInputMethodEvent::Cursor)
            caret = Range{a.start, 0};
    }
    return caret.value_or(Range{TerminalComposition::notFound, 0});
}

QList<QTextLayout::FormatRange> formatsOf(const QInputMethodEvent &event)
{
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute &a : event.attributes()) {
        if (a.type != QInputMethodEvent::TextFormat)
            continue;
        const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
        if (a.length > 0 && format.isValid())
            formats.append({a.start, a.length, format});
    }
    return formats;
}

} // namespace

QPointF TerminalCanvas::compositionOrigin() const
{
    const TerminalScreenView::Cursor cursor = source_.screen().cursor();
    const TerminalGridGeometry g = geometry();
    return {g.textOriginX() + cell_.width * cursor.column, g.topEdge() + cell_.height * cursor.row + 2};
}

void TerminalCanvas::prepareComposition() const
{
    if (composition_.isEmpty())
        return;
    const double room = width() - compositionOrigin().x() - geometry().inset();
    composition_.layout(font_, std::max(room, cell_.width));
}

qsizetype TerminalCanvas::characterIndexAt(QPointF point) const
{
    if (composition_.isEmpty())
        return TerminalComposition::notFound;
    prepareComposition();
    return composition_.characterIndexAt(point - compositionOrigin());
}

void TerminalCanvas::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        commitText(event->commitString());
    // A refused update keeps the marked text as it was.
    composition_.set(event->preeditString(), formatsOf(*event), selectionOf(*event),
                     Range{TerminalComposition::notFound, 0});
    prepareComposition();
    update();
    event->accept();
}

void TerminalCanvas::commitText(const QString &text)
{
    if (!text.isEmpty())
        hideMousePointerForTyping();
    composition_.clear();
    source_.input(text.toStdString());
    update();
}

QVariant TerminalCanvas::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const Range selection = composition_.selection();
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImFont: return font_;
    case Qt::ImCursorRectangle: {
        // With nothing marked: no width, one cell high, at the cursor cell, where the input
        // method puts its candidates.
        prepareComposition();
        QRectF rect = composition_.rectFor(selection).rect;
        if (rect.height() == 0)
            rect.setHeight(cell_.height);
        return rect.translated(compositionOrigin());
    }
    case Qt::ImCursorPosition: return int(selection.location);
    case Qt::ImAnchorPosition: return int(selection.location + selection.length);
    case Qt::ImSurroundingText: return composition_.text();
    case Qt::ImCurrentSelection: {
        const auto selected = composition_.substring(selection);
        return selected ? selected->text : QString();
    }
    case Qt::ImTextBeforeCursor: return composition_.text().left(selection.location);
    case Qt::ImTextAfterCursor: return composition_.text().mid(selection.location);
    case Qt::ImMaximumTextLength: return int(TerminalComposition::limit);
    case Qt::ImHints: return int(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    default: return QWidget::inputMethodQuery(query);
    }
}

} // namespace app
