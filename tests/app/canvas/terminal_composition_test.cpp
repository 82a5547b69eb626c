/*
 * Marked text of an input method: the 4096-unit limit and the replacement and selection ranges,
 * substrings widened over surrogate pairs and combining marks, caret and range rectangles on
 * wrapped lines, the hit test; then synthetic QInputMethodEvents on a canvas, whose commits
 * reach the terminal as input.
 */
#include "../qt_application.h"

#include "app/canvas/engine_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/canvas/terminal_composition.h"
#include "app/canvas/terminal_fonts.h"

#include <tidewell/kx.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>

#include <string>

namespace {

using app::TerminalComposition;
using Range = TerminalComposition::Range;
constexpr qsizetype notFound = TerminalComposition::notFound;
const Range whole{notFound, 0};

class TerminalCompositionTest : public testing::Test {
protected:
    void SetUp() override { app_test::ensureApplication(); }
    TerminalComposition composition;
    bool set(const QString &text, Range selected = {notFound, 0}, Range replacement = whole)
    {
        return composition.set(text, {}, selected, replacement);
    }
};

TEST_F(TerminalCompositionTest, LimitIsFourThousandNinetySixUnits)
{
    EXPECT_TRUE(set(QString(4096, u'a')));
    EXPECT_EQ(composition.text().size(), 4096);
    EXPECT_FALSE(set(QString(4097, u'b')));
    EXPECT_EQ(composition.text(), QString(4096, u'a'));

    ASSERT_TRUE(set(QString(4090, u'c')));
    EXPECT_FALSE(set(QString(17, u'd'), {0, 0}, {100, 10})); // 4090 - 10 + 17 = 4097
    EXPECT_TRUE(set(QString(16, u'd'), {0, 0}, {100, 10}));
    EXPECT_EQ(composition.text().size(), 4096);
    EXPECT_EQ(composition.text().mid(100, 16), QString(16, u'd'));
}

TEST_F(TerminalCompositionTest, ReplacementRangesMustLieInTheMarkedText)
{
    ASSERT_TRUE(set("hello", {1, 2}));
    struct Case {
        Range replacement;
        bool accepted;
    };
    for (const Case c : {Case{{-2, 0}, false}, Case{{6, 0}, false}, Case{{2, -1}, false}, Case{{3, 3}, false},
                         Case{{5, 0}, true}}) {
        const QString before = composition.text();
        EXPECT_EQ(set("X", {0, 0}, c.replacement), c.accepted)
            << c.replacement.location << "," << c.replacement.length;
        if (!c.accepted) {
            EXPECT_EQ(composition.text(), before);
            EXPECT_EQ(composition.selection(), (Range{1, 2}));
        }
    }
    EXPECT_EQ(composition.text(), "helloX");
    EXPECT_TRUE(set("J", {0, 0}, {0, 1}));
    EXPECT_EQ(composition.text(), "JelloX");
}

TEST_F(TerminalCompositionTest, SelectionIsPlacedInTheNewText)
{
    struct Case {
        Range selected;
        Range replacement;
        Range expected;
    };
    ASSERT_TRUE(set("abcdef"));
    EXPECT_EQ(composition.selection(), (Range{6, 0})); // no location: caret after the text
    for (const Case c :
         {Case{{1, 1}, whole, {1, 1}}, Case{{9, 2}, whole, {3, 0}}, Case{{1, -4}, whole, {1, 0}},
          Case{{-3, 1}, whole, {0, 1}}, Case{{notFound, 5}, {2, 1}, {5, 0}}, Case{{0, 9}, whole, {0, 3}}}) {
        ASSERT_TRUE(set("xyz", c.selected, c.replacement));
        EXPECT_EQ(composition.selection(), c.expected) << c.selected.location << "," << c.selected.length;
        set("abcdef");
    }
}

TEST_F(TerminalCompositionTest, SubstringsKeepWholeCharacters)
{
    // a, U+1F600 (a surrogate pair), e with a combining acute, b.
    const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80"
                                           "e\xCC\x81"
                                           "b");
    ASSERT_EQ(text.size(), 6);
    ASSERT_TRUE(set(text));
    struct Case {
        Range asked;
        Range actual;
    };
    for (const Case c :
         {Case{{2, 1}, {1, 2}}, Case{{1, 1}, {1, 2}}, Case{{4, 1}, {3, 2}}, Case{{3, 1}, {3, 2}},
          Case{{0, 1}, {0, 1}}, Case{{5, 10}, {5, 1}}, Case{{6, 0}, {6, 0}}, Case{{2, 0}, {2, 0}}}) {
        const auto sub = composition.substring(c.asked);
        ASSERT_TRUE(sub) << c.asked.location;
        EXPECT_EQ(sub->actual, c.actual) << c.asked.location << "," << c.asked.length;
        EXPECT_EQ(sub->text, text.mid(c.actual.location, c.actual.length));
    }
    EXPECT_FALSE(composition.substring({7, 0}));
    EXPECT_FALSE(composition.substring({-1, 1}));
    EXPECT_FALSE(composition.substring({0, -1}));
}

TEST_F(TerminalCompositionTest, SubstringsCarryTheInputMethodsFormatsPastLayout)
{
    QTextCharFormat doubleUnderline;
    doubleUnderline.setProperty(QTextFormat::TextUnderlineStyle, 9); // kept as the input method gave it
    QTextCharFormat blue;
    blue.setForeground(Qt::blue);
    ASSERT_TRUE(composition.set("abcdef", {{0, 6, doubleUnderline}, {3, 2, blue}}, {0, 0}, whole));
    composition.layout(app::TerminalFonts::systemMonospaced(18, false), 300);

    const auto middle = composition.substring({2, 3}); // c d e
    ASSERT_TRUE(middle);
    ASSERT_EQ(middle->formats.size(), 2);
    EXPECT_EQ(middle->formats[0].start, 0);
    EXPECT_EQ(middle->formats[0].length, 3);
    EXPECT_EQ(middle->formats[0].format.intProperty(QTextFormat::TextUnderlineStyle), 9);
    EXPECT_EQ(middle->formats[1].start, 1);
    EXPECT_EQ(middle->formats[1].length, 2);
    EXPECT_EQ(middle->formats[1].format.foreground().color(), QColor(Qt::blue));

    const auto outside = composition.substring({0, 2}); // before the blue run
    ASSERT_TRUE(outside);
    ASSERT_EQ(outside->formats.size(), 1);
    EXPECT_EQ(outside->formats[0].length, 2);
    EXPECT_TRUE(composition.substring({6, 0})->formats.isEmpty());
}

TEST_F(TerminalCompositionTest, RectanglesOnWrappedLinesAndTheCaret)
{
    const QFont font = app::TerminalFonts::systemMonospaced(14, false);
    const double advance = QFontMetricsF(font).horizontalAdvance('M');
    ASSERT_TRUE(set("abcdefghij"));
    composition.layout(font, advance * 4.5); // four characters a line
    const QRectF used = composition.usedRect();
    EXPECT_NEAR(used.width(), advance * 4, 0.01);

    const auto across = composition.rectFor({2, 5}); // c..g: only c, d lie on the first line
    EXPECT_EQ(across.actual, (Range{2, 2}));
    EXPECT_NEAR(across.rect.left(), advance * 2, 0.01);
    EXPECT_NEAR(across.rect.width(), advance * 2, 0.01);
    EXPECT_EQ(across.rect.top(), 0);

    const auto end = composition.rectFor({10, 0});
    EXPECT_EQ(end.actual, (Range{10, 0}));
    EXPECT_EQ(end.rect.width(), 0);
    EXPECT_NEAR(end.rect.left(), advance * 2, 0.01); // after j on the third line
    EXPECT_GT(end.rect.top(), 0);

    EXPECT_EQ(composition.rectFor({11, 0}).rect, QRectF());
    EXPECT_EQ(composition.rectFor({11, 0}).actual, (Range{0, 0}));

    ASSERT_TRUE(set("ab\n"));
    composition.layout(font, 200);
    const auto afterBreak = composition.rectFor({3, 0});
    EXPECT_EQ(afterBreak.rect.left(), 0);
    EXPECT_GT(afterBreak.rect.top(), 0);

    ASSERT_TRUE(set("abc"));
    composition.layout(font, 200);
    const double lineHeight = composition.usedRect().height();
    EXPECT_EQ(composition.characterIndexAt({advance * 1.5, lineHeight / 2}), 1);
    EXPECT_EQ(composition.characterIndexAt({advance * 3.5, lineHeight / 2}), notFound);
    EXPECT_EQ(composition.characterIndexAt({1, lineHeight * 2}), notFound);
    EXPECT_EQ(composition.characterIndexAt({-1, 1}), notFound);
}

class CanvasCompositionTest : public testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        canvas = std::make_unique<app::TerminalCanvas>(source);
        canvas->resize(400, 200);
        canvas->show();
    }
    void send(const QString &preedit, const QString &commit = {},
              QList<QInputMethodEvent::Attribute> attributes = {})
    {
        QInputMethodEvent event(preedit, attributes);
        if (!commit.isEmpty())
            event.setCommitString(commit);
        QCoreApplication::sendEvent(canvas.get(), &event);
    }
    std::string output()
    {
        std::string bytes(kx_terminal_pending_output(source.engine()), '\0');
        bytes.resize(kx_terminal_take_output(source.engine(), bytes.data(), bytes.size()));
        return bytes;
    }
    app::EngineGridSource source{80, 24};
    std::unique_ptr<app::TerminalCanvas> canvas;
};

TEST_F(CanvasCompositionTest, MarkedTextStaysOutOfTheTerminalUntilCommitted)
{
    send(QString::fromUtf8("\xE3\x81\x8B"), {}, {{QInputMethodEvent::Cursor, 1, 1}});
    EXPECT_EQ(canvas->composition().text(), QString::fromUtf8("\xE3\x81\x8B"));
    EXPECT_EQ(canvas->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
    EXPECT_EQ(output(), "");

    send({}, QString::fromUtf8("\xE6\xBC\xA2"));
    EXPECT_TRUE(canvas->composition().isEmpty());
    EXPECT_EQ(output(), "\xE6\xBC\xA2");

    send("ab");
    send({}); // an empty preedit cancels; nothing is sent
    EXPECT_TRUE(canvas->composition().isEmpty());
    EXPECT_EQ(output(), "");
}

TEST_F(CanvasCompositionTest, LimitAndSelectionThroughEvents)
{
    send(QString(4096, u'x'));
    EXPECT_EQ(canvas->composition().text().size(), 4096);
    send(QString(4097, u'y'));
    EXPECT_EQ(canvas->composition().text(), QString(4096, u'x'));
    EXPECT_EQ(canvas->inputMethodQuery(Qt::ImMaximumTextLength).toInt(), 4096);

    send("hello", {}, {{QInputMethodEvent::Selection, 1, 3}});
    EXPECT_EQ(canvas->composition().selection(), (Range{1, 3}));
    EXPECT_EQ(canvas->inputMethodQuery(Qt::ImCurrentSelection).toString(), "ell");
    EXPECT_EQ(canvas->inputMethodQuery(Qt::ImSurroundingText).toString(), "hello");
}

TEST_F(CanvasCompositionTest, CursorRectangleIsAtTheCursorCell)
{
    source.feed("abc");
    const QPointF origin = canvas->compositionOrigin();
    const app::CellSize cell = canvas->cellSize();
    const app::TerminalGridGeometry g = canvas->geometry();
    EXPECT_EQ(origin, QPointF(g.textOriginX() + 3 * cell.width, g.topEdge() + 2));
    const QRectF empty = canvas->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    EXPECT_EQ(empty, QRectF(origin, QSizeF(0, cell.height)));

    send("xy", {}, {{QInputMethodEvent::Cursor, 1, 1}});
    const QRectF caret = canvas->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
    EXPECT_GT(caret.left(), origin.x());
    EXPECT_EQ(caret.top(), origin.y());
    EXPECT_EQ(canvas->characterIndexAt(origin + QPointF(1, 2)), 0);
    EXPECT_EQ(canvas->characterIndexAt(origin - QPointF(1, 0)), notFound);

    // The marked text is drawn over the cursor cell: white on the marked background.
    const QImage image = canvas->grab().toImage();
    const double ratio = image.devicePixelRatio();
    const QColor at = image.pixelColor(int((origin.x() + 0.5) * ratio), int((origin.y() + 1) * ratio));
    EXPECT_NE(at, image.pixelColor(int(1 * ratio), int(1 * ratio)));
}

} // namespace
