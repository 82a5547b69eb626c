/*
 * The terminal canvas's fonts, layout, focus and change handling (terminal_canvas.h); the
 * drawing pass is in terminal_grid_painter.cpp.
 */
#include "app/canvas/terminal_canvas.h"

#include "app/canvas/scroller_knob_style.h"
#include "app/canvas/terminal_accessible_text.h"
#include "app/canvas/terminal_canvas_accessible.h"
#include "app/canvas/terminal_font_fitting.h"
#include "app/canvas/terminal_fonts.h"
#include "app/canvas/terminal_grid_painter.h"
#include "app/canvas/terminal_grid_source.h"

#include "kit/records/terminal_options.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

namespace app {

TerminalCanvas::TerminalCanvas(TerminalGridSource &source, QWidget *parent, TerminalOutputRepaints *repaints)
    : QWidget(parent), source_(source), repaints_(repaints ? *repaints : TerminalOutputRepaints::shared()),
      font_(TerminalFonts::systemMonospaced(initialFontSize, false)),
      boldFont_(TerminalFonts::systemMonospaced(initialFontSize, true)),
      scroller_(new QScrollBar(Qt::Vertical, this)),
      clicks_(QGuiApplication::styleHints()->mouseDoubleClickInterval(),
              QGuiApplication::styleHints()->startDragDistance())
{
    setMouseTracking(true); // motion reports, and the typing-hidden pointer coming back
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    TerminalCanvasAccessible::installFactory();
    setAccessibleName(QStringLiteral("Terminal"));
    setAccessibleDescription(QStringLiteral("Type commands. Super-C copies selected text; Super-V pastes."));
    ScrollerKnobStyle::install(*scroller_);
    scroller_->hide();
    scrollerConnection_ =
        connect(scroller_, &QScrollBar::actionTriggered, this, &TerminalCanvas::scrollerAction);
    connect(&source_.screen(), &TerminalScreenView::changed, this, &TerminalCanvas::sourceChanged);
    observePointerPolicy();
    updateFont();
}

// A canvas that goes while it owns the pointer shows it again.
TerminalCanvas::~TerminalCanvas() { releasePointer(); }

TerminalGridGeometry TerminalCanvas::geometry() const
{
    return TerminalGridGeometry::of(source_.options(), inFullScreen());
}

bool TerminalCanvas::inFullScreen() const { return window() && window()->isFullScreen(); }

bool TerminalCanvas::showsLatestRevision() const { return lastDrawnRevision_ == source_.revision(); }

bool TerminalCanvas::isOnScreen() const
{
    const QWidget *top = window();
    return top && top->isVisible() && !top->isMinimized() && isVisible();
}

void TerminalCanvas::applyDefaultFontSize(double applicationFontSize)
{
    const auto &font = source_.options().font;
    const double size = font ? font->size : applicationFontSize;
    if (size != fontSize_) {
        fontSize_ = size;
        updateFont();
    }
    refreshFont();
    // The options may also have changed the border, the padding or the scroll bar.
    if (laidOut_)
        layoutGrid();
    update();
}

void TerminalCanvas::refreshFont()
{
    const auto fonts = TerminalFonts::resolve(source_.options().font, fontSize_);
    if (!baseFont_ || fonts.regular != *baseFont_)
        updateFont();
}

void TerminalCanvas::setNeedsLayout()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (laidOut_)
                layoutGrid();
        },
        Qt::QueuedConnection);
    update();
}

void TerminalCanvas::layoutNow()
{
    laidOut_ = true;
    layoutGrid();
}

void TerminalCanvas::updateFont()
{
    // The warning is the window content's to show.
    const auto fonts = TerminalFonts::resolve(source_.options().font, fontSize_);
    baseFont_ = fonts.regular;
    baseBoldFont_ = fonts.bold;
    fittedCellLimit_.reset();
    applyFonts(fonts.regular, fonts.bold);
}

void TerminalCanvas::applyFonts(const QFont &regular, const QFont &bold)
{
    font_ = regular;
    boldFont_ = bold;
    textLayout_.removeAll();
    asciiGlyphs_.removeAll();
    measuredAtRatio_ = devicePixelRatioF();
    cellGlyphs_ = CellGlyphs::shared(regular, bold, measuredAtRatio_);
    const TerminalGridMetrics metrics = TerminalGridMetrics::of(regular, measuredAtRatio_);
    regularAdvance_ = metrics.advance;
    cell_ = metrics.cell();
    boldAdvance_ = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("M"));
    // Before its first resize the canvas has no size of its own to lay the grid out in.
    if (laidOut_)
        layoutGrid();
    update();
}

void TerminalCanvas::fitFont(CellSize limit)
{
    if (!baseFont_ || !baseBoldFont_ || fittedCellLimit_ == limit)
        return;
    fittedCellLimit_ = limit;
    const double ratio = devicePixelRatioF();
    const double size = fittedFontSize(limit, baseFont_->pixelSize(), [this, ratio](double size) {
        return TerminalGridMetrics::of(TerminalFonts::atSize(*baseFont_, size), ratio).cell();
    });
    if (size != font_.pixelSize())
        applyFonts(TerminalFonts::atSize(*baseFont_, size), TerminalFonts::atSize(*baseBoldFont_, size));
}

void TerminalCanvas::layoutGrid()
{
    const TerminalGridGeometry g = geometry();
    const std::optional<QSizeF> room = g.textRoom(size());
    if (!room)
        return;
    scroller_->setGeometry(g.scrollerFrame(size()).toAlignedRect());
    const auto &options = source_.options();
    const GridSize current{source_.columns(), source_.rows()};
    const CellSize keepingGrid{room->width() / current.columns, room->height() / current.rows};
    switch (options.resizePolicy) {
    case kit::TerminalResizePolicy::scaleFont: fitFont(keepingGrid); return;
    case kit::TerminalResizePolicy::scaleFontOnZoom:
        if (fitsFontOnResize && fitsFontOnResize()) {
            fitFont(keepingGrid);
            return;
        }
        if (fittedCellLimit_ == keepingGrid)
            return;
        fittedCellLimit_.reset();
        break;
    case kit::TerminalResizePolicy::resizeGrid:
    case kit::TerminalResizePolicy::forbid:
        // Keeping the window's size is the window's work; the grid follows like resizeGrid.
        if (!baseFont_ || font_ != *baseFont_ || fittedCellLimit_) {
            updateFont(); // lays the grid out again in the unscaled font
            return;
        }
        break;
    }
    const GridSize grid = TerminalGridGeometry::gridFitting(*room, cell_);
    source_.resize(grid.columns, grid.rows);
}

void TerminalCanvas::sourceChanged(bool outputArrived)
{
    refreshPointerPolicy();
    if (pacesRepaint(outputArrived, window()->isActiveWindow(), drawTime_))
        repaints_.request(*this);
    else
        updateChangedRows();
}

void TerminalCanvas::updateChangedRows()
{
    TerminalScreenView &screen = source_.screen();
    screen.render();
    // The marked text follows the cursor over rows of its own.
    if (!composition_.isEmpty()) {
        update();
        return;
    }
    const TerminalGridGeometry g = geometry();
    QRegion changed;
    for (const int row : drawnRows_.changedRows(screen))
        changed += TerminalGridPainter::rowBand(g, cell_, width(), row);
    // Every change is still drawn, so the draw counts and the drawn revision follow the output;
    // when no row differs, the cursor's row alone is enough.
    if (changed.isEmpty())
        changed = TerminalGridPainter::rowBand(
            g, cell_, width(), std::clamp(screen.cursor().row, 0, std::max(screen.rows() - 1, 0)));
    // The scroller repaints itself when the draw moves its position or range.
    update(changed - TerminalGridPainter::scrollerArea(*scroller_));
}

void TerminalCanvas::scrollerAction(int action)
{
    ++scrollerActions_;
    TerminalScreenView &screen = source_.screen();
    const int page = screen.scrollPosition().page;
    switch (action) {
    case QAbstractSlider::SliderPageStepAdd: screen.scroll(page); break;
    case QAbstractSlider::SliderPageStepSub: screen.scroll(-page); break;
    default:
        // The slider's position is a line number of the view's top, as the painter set it up.
        screen.scrollTo(scroller_->sliderPosition());
        break;
    }
}

void TerminalCanvas::publishAccessibleText(std::string text)
{
    const bool changed = text != visibleText_;
    const QString before = changed ? QString::fromStdString(visibleText_) : QString();
    if (changed)
        visibleText_ = std::move(text);
    // Without an assistive tool Qt drops the events; spare the caret's row walk too.
    if (!QAccessible::isActive())
        return;
    if (changed) {
        QAccessibleTextUpdateEvent update(this, 0, before, QString::fromStdString(visibleText_));
        QAccessible::updateAccessibility(&update);
    }
    const TerminalScreenView &screen = source_.screen();
    const TerminalScreenView::Cursor at = screen.cursor();
    const QPoint cursor(at.column, at.row);
    if (!changed && cursor == accessibleCursor_)
        return;
    accessibleCursor_ = cursor;
    const int caret =
        AccessibleScreen::caretOffset(screen, QString::fromStdString(visibleText_), cursor.x(), cursor.y());
    if (caret != accessibleCaret_) {
        accessibleCaret_ = caret;
        QAccessibleTextCursorEvent moved(this, caret);
        QAccessible::updateAccessibility(&moved);
    }
}

void TerminalCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutNow();
}

void TerminalCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Cell edges follow the device pixels of the screen the canvas is now on.
    if (devicePixelRatioF() != measuredAtRatio_)
        applyFonts(font_, boldFont_);
}

void TerminalCanvas::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    source_.screen().setFocused(true);
    update();
}

void TerminalCanvas::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    releasePointer();
    // A window that merely stops being active keeps the canvas as its focus widget.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        source_.screen().setFocused(false);
    update();
}

bool TerminalCanvas::isWindowFocus() const { return window()->focusWidget() == this; }

void TerminalCanvas::paintEvent(QPaintEvent *event)
{
    QElapsedTimer elapsed;
    elapsed.start();
    source_.screen().render();
    prepareComposition();
    const GridPaintSurface surface{
        *this,           source_,      geometry(),      cell_,       font_,        boldFont_,
        regularAdvance_, boldAdvance_, isWindowFocus(), textLayout_, asciiGlyphs_, *cellGlyphs_,
        drawnRows_,      rowTexts_,    colors_,         *scroller_,  composition_, compositionOrigin()};
    publishAccessibleText(TerminalGridPainter(surface).paint(event->region()));
    // The output shows only once no row it changed is left undrawn: a paint of part of the
    // canvas (the scroller's strip) leaves the rest to the repaint that waits for it.
    if (drawnRows_.changedRows(source_.screen()).empty())
        lastDrawnRevision_ = source_.revision();
    ++paintCount_;
    drawTime_.add(double(elapsed.nsecsElapsed()) / 1e9);
}

} // namespace app
