/*
 * A terminal canvas through Qt's accessibility on the offscreen platform: its role, name and
 * value, the text interface's substrings, the caret on the cursor cell, characters placed on
 * their cells (wide and combined ones included) and back from points, also beside a left scroll
 * bar and padding. (The offscreen platform has no accessibility bridge, so the change events a
 * draw sends are not seen here.)
 */
#include "../qt_application.h"

#include "app/canvas/engine_grid_source.h"
#include "app/canvas/terminal_canvas.h"

#include "kit/records/terminal_options.h"

#include <gtest/gtest.h>

#include <QAccessible>

#include <memory>

using namespace std::chrono_literals;

namespace {

class CanvasAccessibility : public testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        canvas = std::make_unique<app::TerminalCanvas>(source);
        canvas->setFixedSize(
            canvas->geometry().contentSize(app::GridSize{20, 4}, canvas->cellSize()).toSize());
        canvas->show();
        ASSERT_TRUE(app_test::waitUntil([this] { return canvas->isVisible(); }, 2s));
    }

    // Shows the bytes and draws them.
    QAccessibleInterface *draw(const std::string &bytes)
    {
        source.feed(bytes);
        canvas->grab(); // draws at once, as a capture does
        return QAccessible::queryAccessibleInterface(canvas.get());
    }

    QRect globalCell(int column, int row, int width = 1) const
    {
        const QRectF cell = canvas->geometry().cellRect(column, row, width, canvas->cellSize());
        return QRect(canvas->mapToGlobal(cell.topLeft().toPoint()), cell.size().toSize());
    }

    app::EngineGridSource source{20, 4};
    std::unique_ptr<app::TerminalCanvas> canvas;
};

TEST_F(CanvasAccessibility, RoleNameAndTheDrawnScreenAsValueAndText)
{
    QAccessibleInterface *accessible = draw("  $ ls   \r\nfile one\r\n\r\n");
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Terminal);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Terminal");
    EXPECT_EQ(accessible->text(QAccessible::Value), "$ ls\nfile one\n\n");

    QAccessibleTextInterface *text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 15);
    EXPECT_EQ(text->text(2, 4), "ls");
    EXPECT_EQ(text->text(5, 9), "file");
    EXPECT_EQ(text->text(10, 99), "one\n\n") << "an end past the text stops at its end";
    EXPECT_EQ(text->selectionCount(), 0);
}

TEST_F(CanvasAccessibility, TheCaretIsTheCursorCellInTheTrimmedLines)
{
    QAccessibleTextInterface *text = draw("  $ ls")->textInterface();
    EXPECT_EQ(text->cursorPosition(), 4) << "after the last character of \"$ ls\"";
    const struct {
        const char *move;
        int caret;
    } cases[] = {
        {"\x1b[1;5H", 2}, // on the l of "ls"
        {"\x1b[1;1H", 0}, // in the trimmed leading blanks
        {"\x1b[1;20H", 4}, // far right of the line
        {"\x1b[2;3H", 5}, // an empty second line starts after the first's line feed
    };
    for (const auto &c : cases) {
        draw(c.move);
        EXPECT_EQ(text->cursorPosition(), c.caret) << c.move + 1;
    }
}

TEST_F(CanvasAccessibility, CharactersSitOnTheirCellsAndPointsFindThem)
{
    // Two wide characters, a combined e and a plain x on the first row; "ok" below.
    QAccessibleTextInterface *text = draw("\xe4\xb8\xad\xe6\x96\x87"
                                          "e\xcc\x81x\r\nok")
                                         ->textInterface();
    ASSERT_EQ(text->text(0, -1), QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"
                                                   "e\xcc\x81x\nok\n\n"));

    const struct {
        int offset;
        QRect cell;
    } places[] = {
        {0, globalCell(0, 0, 2)}, // the first wide character covers two cells
        {1, globalCell(2, 0, 2)}, {2, globalCell(4, 0)}, // e
        {3, globalCell(4, 0)}, // its combining mark
        {4, globalCell(5, 0)}, // x
        {5, globalCell(6, 0)}, // the line feed: just after the line
        {7, globalCell(1, 1)}, // k
    };
    for (const auto &p : places)
        EXPECT_EQ(text->characterRect(p.offset), p.cell) << p.offset;
    EXPECT_EQ(text->characterRect(-1), QRect());
    EXPECT_EQ(text->characterRect(99), QRect());

    EXPECT_EQ(text->offsetAtPoint(globalCell(3, 0).center()), 1) << "the covered half";
    EXPECT_EQ(text->offsetAtPoint(globalCell(5, 0).center()), 4);
    EXPECT_EQ(text->offsetAtPoint(globalCell(1, 1).center()), 7);
    EXPECT_EQ(text->offsetAtPoint(globalCell(10, 1).center()), 8) << "right of the line";
    EXPECT_EQ(text->offsetAtPoint(canvas->mapToGlobal(QPoint(-5, -5))), -1);
}

// The grid starts right of a left scroll bar (16) and the padding (5), and below the padding:
// points over the scroll bar or the padding find no character, points in a cell find its own.
TEST(CanvasAccessibilityLayout, PointsFindCellsRightOfALeftScrollbarAndThePadding)
{
    app_test::ensureApplication();
    kit::TerminalOptions options;
    options.scrollbarOnLeft = true;
    options.textPadding = 5;
    app::EngineGridSource source(20, 4, options);
    app::TerminalCanvas canvas(source);
    canvas.setFixedSize(canvas.geometry().contentSize(app::GridSize{20, 4}, canvas.cellSize()).toSize());
    canvas.show();
    ASSERT_TRUE(app_test::waitUntil([&] { return canvas.isVisible(); }, 2s));
    source.feed("abcdef\r\nghij");
    canvas.grab();
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&canvas)->textInterface();
    ASSERT_EQ(text->text(0, -1), "abcdef\nghij\n\n");

    const app::CellSize cell = canvas.cellSize();
    const auto inCell = [&](int column, int row) {
        return canvas.mapToGlobal(QPoint(int(21 + cell.width * column + 1), int(5 + cell.height * row + 1)));
    };
    const struct {
        QPoint at;
        int offset;
    } points[] = {
        {inCell(0, 0), 0},
        {inCell(3, 0), 3},
        {inCell(2, 1), 9},
        {canvas.mapToGlobal(QPoint(8, 6)), -1}, // on the scroll bar
        {canvas.mapToGlobal(QPoint(19, 6)), -1}, // in the padding left of the grid
        {canvas.mapToGlobal(QPoint(30, 2)), -1}, // in the padding above it
    };
    for (const auto &p : points)
        EXPECT_EQ(text->offsetAtPoint(p.at), p.offset) << p.at.x() - canvas.mapToGlobal(QPoint()).x() << ","
                                                       << p.at.y() - canvas.mapToGlobal(QPoint()).y();
}

} // namespace
