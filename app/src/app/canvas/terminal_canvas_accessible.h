/*
 * TerminalCanvasAccessible: a terminal canvas as Qt's accessibility sees it: the terminal role,
 * its name and description, the screen text the painter last drew as its value and text, the
 * cursor as the caret, and characters placed on their cells (AccessibleScreen). The canvas
 * installs the factory and announces text and caret changes after each draw.
 */
#pragma once

#include <QAccessibleWidget>

namespace app {

class TerminalCanvas;

class TerminalCanvasAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TerminalCanvasAccessible(TerminalCanvas *canvas);

    // Makes queryAccessibleInterface answer with this class for every terminal canvas; once.
    static void installFactory();

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface. The selection is the engine's and is not offered here.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {} // the program on the terminal owns its cursor
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    TerminalCanvas *canvas() const;
    QString visibleText() const;
};

} // namespace app
