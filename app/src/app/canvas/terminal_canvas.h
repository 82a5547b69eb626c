/*
 * TerminalCanvas: the widget that shows one terminal grid (a TerminalGridSource, normally the
 * session). It resolves and measures its fonts (TerminalFonts, TerminalGridMetrics), turns its
 * size into the grid's columns and rows or fits its font under the resize policy, tells the
 * engine about focus, and decides how a change is redrawn: slow canvases in background windows
 * share the paced slots of TerminalOutputRepaints. Drawing is TerminalGridPainter's; marked text of
 * an input method (TerminalComposition) is terminal_canvas_composition.cpp's.
 */
#pragma once

#include "app/canvas/ascii_glyphs.h"
#include "app/canvas/cell_glyphs.h"
#include "app/canvas/drawn_rows.h"
#include "app/canvas/mouse_routing.h"
#include "app/canvas/terminal_composition.h"
#include "app/canvas/terminal_grid_geometry.h"
#include "app/canvas/terminal_grid_metrics.h"
#include "app/canvas/terminal_output_repaints.h"
#include "app/canvas/terminal_text_layout.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class QMenu;
class QScrollBar;

namespace app {

class TerminalGridSource;

// The canvas's menu actions, also sent by its context menu.
enum class CanvasAction { copy, paste, copyAll, clearHistory, openConfiguration, restart };

class TerminalCanvas : public QWidget, public PacedCanvas {
    Q_OBJECT

public:
    static constexpr double initialFontSize = 14;

    // The repaint queue is the application's shared one unless a test passes its own.
    explicit TerminalCanvas(TerminalGridSource &source, QWidget *parent = nullptr,
                            TerminalOutputRepaints *repaints = nullptr);
    ~TerminalCanvas() override;

    TerminalGridSource &source() const { return source_; }

    // The window content's update: the application's default size, used when the options carry
    // no font. Re-resolves the fonts when the size or the options' font changed, and lays the
    // grid out again under the current options.
    void applyDefaultFontSize(double applicationFontSize);
    // Re-resolves the options' font and applies it only when it differs from the base font.
    void refreshFont();
    // Lays the grid out again on the next event-loop turn and redraws, as after a full-screen
    // change that decides anew whether the font is fitted.
    void setNeedsLayout();
    // Lays the grid out for the current size at once, also before the canvas is first shown.
    void layoutNow();
    // The host window's answer to whether a resize now scales the font (a zoom, or a live
    // resize with Alt held) under scaleFontOnZoom; false when unset.
    std::function<bool()> fitsFontOnResize;

    double fontSize() const { return fontSize_; }
    const QFont &regularFont() const { return font_; }
    const QFont &boldFont() const { return boldFont_; }
    CellSize cellSize() const { return cell_; }
    double regularAdvance() const { return regularAdvance_; }
    double boldAdvance() const { return boldAdvance_; }
    TerminalGridGeometry geometry() const;
    bool inFullScreen() const;
    // The focus widget of its window, also while that window is not the active one.
    bool isWindowFocus() const;

    std::uint64_t paintCount() const { return paintCount_; }
    std::uint64_t lastDrawnRevision() const { return lastDrawnRevision_; }
    const DrawTimeAverage &drawTime() const { return drawTime_; }
    // The screen text of the last draw, also the canvas's accessibility value and text
    // (TerminalCanvasAccessible).
    const std::string &visibleText() const { return visibleText_; }
    TerminalTextLayout &textLayout() { return textLayout_; }
    QScrollBar *scroller() const { return scroller_; }
    // The scroller's actions this canvas handled, and whether it still hears them: Qt keeps a
    // signal's receivers to the sender, so the canvas answers for its own connection.
    std::uint64_t scrollerActionCount() const { return scrollerActions_; }
    bool scrollerHasAction() const { return bool(scrollerConnection_); }

    // Text composition: the marked text, drawn over the cursor cell until it is committed.
    const TerminalComposition &composition() const { return composition_; }
    // The top-left corner of the cursor cell's text.
    QPointF compositionOrigin() const;
    // Lays the marked text out in the room right of the cursor.
    void prepareComposition() const;
    // The character of the marked text under a point of the canvas, else notFound.
    qsizetype characterIndexAt(QPointF point) const;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Text typed or committed by an input method: ends the composition and goes to the source.
    void commitText(const QString &text);

    // Keyboard (terminal_canvas_keyboard.cpp). The application's Alt-as-Meta choice.
    bool optionAsMeta = false;
    // The host window's Alt-Return: true when it takes the key (toggling full screen unless the
    // press repeats or a transition runs); unset or false types the key.
    std::function<bool(bool isAutoRepeat)> fullScreenKey;
    std::function<void()> newSession;
    std::function<void()> restartSession;
    bool canRestart = false;
    // Hides (true) or shows the pointer; by default a blank cursor until the mouse moves.
    std::function<void(bool hidden)> pointerVisibilityWriter;
    void hideMousePointerForTyping();
    void refreshPointerPolicy();
    // The one canvas of the application that last hid the pointer for typing.
    static TerminalCanvas *pointerHidingOwner() { return pointerHidingOwner_; }
    bool isEnabled(CanvasAction action) const;
    void perform(CanvasAction action);

    // Mouse (terminal_canvas_mouse.cpp). The centre of a cell, in the window's coordinates.
    QPointF cellCenterInWindow(int column, int row) const;
    // The one path of a pointer event to the session: at the cell under the canvas position.
    void mouse(QPointF position, Qt::KeyboardModifiers modifiers, int action, int button);
    // The six items and a separator, each enabled by isEnabled() as the menu is about to show.
    std::unique_ptr<QMenu> makeContextMenu();
    // The menu a right press (rightPress) or another context request with these modifiers
    // opens; none where the click belongs to the program or to the button preset.
    std::unique_ptr<QMenu> contextMenuFor(Qt::KeyboardModifiers modifiers, bool rightPress);

    // PacedCanvas.
    QObject *lifetime() override { return this; }
    bool showsLatestRevision() const override;
    void markNeedsDisplay() override { update(); }
    bool isOnScreen() const override;
    void displayNow() override { repaint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Tab and Shift-Tab are the terminal's, never focus moves.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void updateFont();
    void applyFonts(const QFont &regular, const QFont &bold);
    void fitFont(CellSize limit);
    void layoutGrid();
    void sourceChanged(bool outputArrived);
    // Asks to draw the rows that changed since they were drawn; none changed, the cursor's row.
    void updateChangedRows();
    void scrollerAction(int action);
    // After each draw: keeps the drawn text and tells assistive tools when it or the caret moved.
    void publishAccessibleText(std::string text);
    void observePointerPolicy();
    void releasePointer();
    void writePointerVisibility(bool hidden);
    bool reportsMouse(Qt::KeyboardModifiers modifiers) const;
    kit::MouseButtonPreset mousePreset() const;
    void leftPress(QMouseEvent &event);
    void middlePress(QMouseEvent &event);
    void rightPress(QMouseEvent &event);
    void pasteFromMouseClipboard();
    void popUpContextMenu(std::unique_ptr<QMenu> menu, QPoint globalPosition);

    TerminalGridSource &source_;
    TerminalOutputRepaints &repaints_;
    double fontSize_ = initialFontSize;
    std::optional<QFont> baseFont_;
    std::optional<QFont> baseBoldFont_;
    std::optional<CellSize> fittedCellLimit_;
    QFont font_;
    QFont boldFont_;
    CellSize cell_{9, 20}; // placeholders until the first font is measured in the constructor
    double regularAdvance_ = 0;
    double boldAdvance_ = 0;
    double measuredAtRatio_ = 1;
    bool laidOut_ = false;
    QScrollBar *scroller_;
    QMetaObject::Connection scrollerConnection_;
    std::uint64_t scrollerActions_ = 0;
    TerminalTextLayout textLayout_;
    AsciiGlyphs asciiGlyphs_;
    std::shared_ptr<CellGlyphs> cellGlyphs_;
    DrawnRows drawnRows_;
    std::vector<std::string> rowTexts_;
    std::unordered_map<std::uint32_t, QColor> colors_;
    std::string visibleText_;
    QPoint accessibleCursor_{-1, -1};
    int accessibleCaret_ = -1;
    std::uint64_t paintCount_ = 0;
    std::uint64_t lastDrawnRevision_ = 0;
    DrawTimeAverage drawTime_;
    mutable TerminalComposition composition_; // laid out on demand, also by queries
    bool pointerBlanked_ = false;
    bool forwardedRightDown_ = false;
    bool forwardedMiddleDown_ = false;
    WheelRemainder scrollRemainder_;
    WheelRemainder horizontalScrollRemainder_;
    ClickCounter clicks_;
    static QPointer<TerminalCanvas> pointerHidingOwner_;
};

} // namespace app
