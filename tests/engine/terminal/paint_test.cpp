/*
 * The paint pass through the fake window: runs and whole-run redrawing, colour settings,
 * charset translation, wide, combining and regional-indicator cells, selection highlight,
 * the cursor's attributes and position, narrow glyphs, the per-row bidi cache, and scrolls
 * passed on to a window that moves rows.
 */
#include "paint_fixture.h"

#include "bidi/bidi.h"
#include "terminal/bidi_line.h"
#include "terminal/paint.h"
#include "terminal/parser.h"
#include "terminal/screen_lines.h"
#include "terminal/selection.h"
#include "terminal/term_line.h"

#include <functional>
#include <set>

namespace {

class Paint : public PaintTest {
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        make(3, 10);
        term->cursor_shown = false;
        term_invalidate(term);
        settle();
    }
    /* Paints now and returns the text draws. */
    std::vector<DrawCall> paint()
    {
        window.draws.clear();
        term_update(term);
        return textDraws();
    }
    void put(int y, int x, const std::u32string &s)
    {
        term->curs = term_pos{y, x};
        term->wrap_due = false;
        type(s);
    }
    uint32_t fg(uint32_t attrs) { return (attrs & ATTR_FG_MASK) >> ATTR_FG_SHIFT; }
    uint32_t bg(uint32_t attrs) { return (attrs & ATTR_BG_MASK) >> ATTR_BG_SHIFT; }
};

TEST_F(Paint, UnchangedScreenDrawsNothing)
{
    put(0, 0, U"hello");
    paint();
    EXPECT_TRUE(paint().empty());
}

/* A pass over a screen with nothing changed looks at no row, so a change reaching the
 * terminal any way but through the parser must still make the next pass draw it. */
TEST_F(Paint, ChangesMadeOutsideTheParserAreDrawnByTheNextPass)
{
    struct Case {
        const char *what;
        std::function<void(Terminal *)> change;
        int y, x; /* where a draw must show text */
        std::u32string text;
        bool cursor;
    };
    const Case cases[] = {
        {"cursor moved by hand",
         [](Terminal *t) {
             t->curs = term_pos{0, 1};
         },
         0, 1, U"n", true},
        {"cursor hidden by hand", [](Terminal *t) { t->cursor_shown = false; }, 2, 0, U" ", false},
        {"scroll the window cannot move", [](Terminal *t) { scroll(t, 0, 2, 1, false); }, 0, 0, U"two",
         false},
        {"line size set on a fetched line",
         [](Terminal *t) { scrlineptr(t, 0)->line_attrs = LINE_DOUBLE_WIDTH; }, 0, 0, U"one", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        make(3, 10);
        term->cursor_shown = true;
        put(0, 0, U"one");
        put(1, 0, U"two");
        term->curs = term_pos{2, 0};
        paint();
        ASSERT_TRUE(paint().empty());
        c.change(term);
        paint();
        bool seen = false;
        for (const DrawCall &d : window.draws)
            seen |=
                d.cursor == c.cursor && d.y == c.y && d.x == c.x && d.text.substr(0, c.text.size()) == c.text;
        EXPECT_TRUE(seen);
    }
}

TEST_F(Paint, RunDrawnInOnePieceIsRedrawnWhole)
{
    put(0, 0, U"hello");
    auto d = paint();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].text, U"hello     ");
    put(0, 2, U"x");
    d = paint();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].x, 0);
    EXPECT_EQ(d[0].text, U"hexlo     ");
}

TEST_F(Paint, OnlyTheRunHoldingTheChangeIsRedrawn)
{
    put(0, 0, U"ab");
    term->pen_attrs |= ATTR_BOLD;
    type(U"cd");
    term->pen_attrs &= ~ATTR_BOLD;
    type(U"ef");
    auto d = paint();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].text, U"cd");
    EXPECT_TRUE(d[1].attrs & ATTR_BOLD);

    term->pen_attrs |= ATTR_BOLD;
    put(0, 2, U"x");
    d = paint();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].x, 2);
    EXPECT_EQ(d[0].text, U"xd");
}

TEST_F(Paint, ColourSettingsDecideWhatIsSent)
{
    term->pen_attrs = (100u << ATTR_FG_SHIFT) | (3u << ATTR_BG_SHIFT);
    term->pen_truecolour.fg = optionalrgb{1, 10, 20, 30};
    put(0, 0, U"c");
    struct {
        ConfKey key;
        uint32_t fg, bg;
        bool truecolour;
    } const cases[] = {
        {CONF_Xterm256Colour, COLOUR_DEFAULT_FG, 3, true},
        {CONF_ANSIColour, COLOUR_DEFAULT_FG, COLOUR_DEFAULT_BG, true},
        {CONF_TrueColour, 100, 3, false},
    };
    for (const auto &c : cases) {
        Conf *next = conf_copy(conf);
        conf_set_bool(next, c.key, false);
        term_reconfig(term, next);
        conf_free(next);
        auto d = paint();
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(fg(d[0].attrs), c.fg) << int(c.key);
        EXPECT_EQ(bg(d[0].attrs), c.bg) << int(c.key);
        EXPECT_EQ(d[0].tc.fg.enabled, c.truecolour) << int(c.key);
        Conf *back = conf_copy(conf);
        term_reconfig(term, back);
        conf_free(back);
    }
}

TEST_F(Paint, ParsedSgrColourFollowsTheColourSettings)
{
    Conf *next = conf_copy(conf);
    conf_set_bool(next, CONF_Xterm256Colour, false);
    term_reconfig(term, next);
    conf_free(next);
    const char seq[] = "\x1b[38;5;100mA\x1b[31mB";
    term_data(term, seq, sizeof seq - 1);
    auto d = paint();
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0].text, U"A");
    EXPECT_EQ(fg(d[0].attrs), COLOUR_DEFAULT_FG);
    EXPECT_EQ(d[1].text[0], U'B');
    EXPECT_EQ(fg(d[1].attrs), 1u);
}

TEST_F(Paint, TaggedBytesAreTranslated)
{
    term->curs = term_pos{0, 0};
    term_display_graphic_char(term, CHARSET_LINE_DRAWING | 'q');
    term_display_graphic_char(term, CHARSET_SCO | 0xB3);
    auto d = paint();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].text.substr(0, 2), U"\u2500\u2502");
}

TEST_F(Paint, CombiningCellIsARunOfItsOwn)
{
    put(0, 0, U"ae\u0301z");
    auto d = paint();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].text, U"a");
    EXPECT_EQ(d[1].text, U"e\u0301");
    EXPECT_EQ(d[1].x, 1);
    EXPECT_TRUE(d[1].attrs & ATTR_PAINT_COMBINING);
    EXPECT_FALSE(d[2].attrs & ATTR_PAINT_COMBINING);
    EXPECT_EQ(d[2].text, U"z       "); /* e and its accent share a cell */
}

TEST_F(Paint, CombiningCellsStayShownUntilTheyChange)
{
    // Each accent grows the display copy's chain area, which may move its cells.
    put(0, 0, U"a\u0301\u0323b\u0301\u0323c\u0301\u0323d\u0301\u0323e\u0301\u0323");
    put(1, 0, U"f\u0301g\u0301h\u0301i\u0301j\u0301");
    EXPECT_EQ(paint().size(), 12u);
    EXPECT_TRUE(paint().empty());
}

TEST_F(Paint, WideCharacterIsSentOnceWithItsFlag)
{
    put(0, 0, U"a\u4e00b");
    auto d = paint();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].text, U"\u4e00");
    EXPECT_TRUE(d[1].attrs & ATTR_WIDE);
    EXPECT_EQ(d[2].x, 3);
    EXPECT_EQ(d[2].text[0], U'b');
}

TEST_F(Paint, RegionalIndicatorsPairFromTheLeft)
{
    put(0, 0, U"\U0001F1E9\U0001F1EA\U0001F1EB");
    auto d = paint();
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0].text, U"\U0001F1E9\U0001F1EA");
    EXPECT_EQ(d[0].attrs & (ATTR_WIDE | ATTR_PAINT_COMBINING), ATTR_WIDE | ATTR_PAINT_COMBINING);
    EXPECT_EQ(d[1].x, 2);
    EXPECT_EQ(d[1].text, U"\U0001F1EB");
    EXPECT_FALSE(d[1].attrs & ATTR_WIDE);

    put(0, 0, U"x"); /* the pair breaks up: the lone indicator after it is redrawn too */
    d = paint();
    ASSERT_GE(d.size(), 2u);
    EXPECT_EQ(d[0].text, U"x");
    EXPECT_EQ(d[1].text, U"\U0001F1EA\U0001F1EB");
}

TEST_F(Paint, SelectionIsHighlightedInBothShapes)
{
    put(0, 0, U"abcdefghij");
    put(1, 0, U"abcdefghij");
    put(2, 0, U"abcdefghij");
    paint();
    term->selection_state = SELECTION_SELECTED;
    term->selstart = term_pos{0, 8};
    term->selend = term_pos{1, 2};
    auto reversed = [&](const std::vector<DrawCall> &d) {
        std::string s;
        for (const DrawCall &c : d)
            if (c.attrs & ATTR_REVERSE)
                s += std::to_string(c.y) + ":" + std::to_string(c.x) + "+" + std::to_string(c.text.size()) +
                     " ";
        return s;
    };
    EXPECT_EQ(reversed(paint()), "0:8+2 1:0+2 ");
    term->selection_shape = SELECTION_SHAPE_RECTANGULAR;
    term->selstart = term_pos{0, 3};
    term->selend = term_pos{2, 5};
    term_invalidate(term);
    EXPECT_EQ(reversed(paint()), "0:3+2 1:3+2 2:3+2 ");
}

TEST_F(Paint, CursorIsDrawnWithItsAttributes)
{
    term->cursor_shown = true;
    put(0, 0, U"ab");
    term->curs = term_pos{0, 1};
    paint();
    const DrawCall *cursor = nullptr;
    for (const DrawCall &d : window.draws)
        if (d.cursor)
            cursor = &d;
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->x, 1);
    EXPECT_EQ(cursor->text, U"b");
    EXPECT_TRUE(cursor->attrs & ATTR_PAINT_ACTIVE_CURSOR);

    term->wrap_due = true;
    term_set_focus(term, false);
    paint();
    cursor = nullptr;
    for (const DrawCall &d : window.draws)
        if (d.cursor)
            cursor = &d;
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->attrs &
                  (ATTR_PAINT_PASSIVE_CURSOR | ATTR_PAINT_CURSOR_PAST_END | ATTR_PAINT_ACTIVE_CURSOR),
              ATTR_PAINT_PASSIVE_CURSOR | ATTR_PAINT_CURSOR_PAST_END);
}

TEST_F(Paint, CursorOnTheRightHalfCoversTheWholeWideCharacter)
{
    term->cursor_shown = true;
    put(0, 0, U"\u4e00");
    term->curs = term_pos{0, 1};
    paint();
    bool found = false;
    for (const DrawCall &d : window.draws)
        if (d.cursor) {
            EXPECT_EQ(d.x, 0);
            EXPECT_EQ(d.text, U"\u4e00");
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(Paint, NarrowFlagWhenTheFontDrawsTwoCells)
{
    window.char_width = 2;
    put(0, 0, U"\u2603");
    auto d = paint();
    ASSERT_FALSE(d.empty());
    EXPECT_TRUE(d[0].attrs & ATTR_NARROW);
}

/* The answer for characters a row repeats is asked once for that row, and asked again on
 * the next paint, where the window may answer otherwise. */
TEST_F(Paint, NarrowFlagFollowsTheWindowForRepeatedCharactersOnEveryPaint)
{
    auto rowsFlagged = [&](bool narrow) {
        std::set<int> rows;
        for (const DrawCall &d : paint()) {
            if (d.text.find_first_not_of(U' ') == std::u32string::npos)
                continue; /* blanks the window was asked about before */
            EXPECT_EQ(d.text.find(U' '), std::u32string::npos) << "row " << d.y;
            EXPECT_EQ((d.attrs & ATTR_NARROW) != 0, narrow) << "row " << d.y;
            rows.insert(d.y);
        }
        EXPECT_TRUE(rows.count(0) && rows.count(1));
    };
    window.char_width = 2;
    put(0, 0, U"aab");
    put(1, 0, U"bba");
    rowsFlagged(true);
    window.char_width = 1;
    put(0, 0, U"bba");
    put(1, 0, U"aab");
    rowsFlagged(false);
}

TEST_F(Paint, TermPaintRedrawsTheRectangleAtOnce)
{
    put(1, 0, U"row one");
    paint();
    window.draws.clear();
    term_paint(term, 0, 1, 2, 1, true);
    auto d = textDraws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].y, 1);
    EXPECT_EQ(d[0].text, U"row one   ");
}

TEST_F(Paint, ScrolledBackViewShowsScrollbackRows)
{
    put(0, 0, U"top");
    term->curs = term_pos{2, 0};
    wrap_to_next_row(term); /* "top" scrolls into the scrollback */
    paint();
    term->view_offset = -1;
    term_invalidate(term);
    auto d = paint();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].y, 0);
    EXPECT_EQ(d[0].text.substr(0, 3), U"top");
}

TEST_F(Paint, DoubleWidthLineMarksHalfTheColumns)
{
    put(1, 0, U"abcdefghij");
    scrlineptr(term, 1)->line_attrs = LINE_DOUBLE_WIDTH;
    paint();
    window.draws.clear();
    term_paint(term, 4, 1, 5, 1, true); /* window columns 4-5 are cells 2-3 */
    auto d = textDraws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].line_attrs & LINE_SIZE_MASK, LINE_DOUBLE_WIDTH);
    EXPECT_EQ(d[0].x, 0); /* the whole run that held them is redrawn */
}

TEST_F(Paint, RightToLeftTextIsDrawnInDisplayOrder)
{
    put(0, 0, U"a\u05d0\u05d1\u05d2");
    auto d = paint();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].text.substr(0, 4), U"a\u05d2\u05d1\u05d0");
}

TEST_F(Paint, UnchangedLineReusesItsBidiResult)
{
    put(0, 0, U"plain\u0660"); /* an Arabic-Indic digit: run through the algorithm, kept in place */
    paint();
    ASSERT_GE(term->bidi_cache_size, 1u);
    const term_line *first = term->bidi_cache[0].input;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(term->bidi_cache[0].output, nullptr); /* nothing to reorder */
    term->bidi_in[0].stored_cp = 0x7FFFFFFF; /* stays unless the algorithm runs again */
    term_invalidate(term);
    paint();
    EXPECT_EQ(term->bidi_cache[0].input, first);
    EXPECT_EQ(term->bidi_in[0].stored_cp, 0x7FFFFFFFu);
    put(0, 0, U"Q");
    paint();
    EXPECT_EQ(term->bidi_in[0].stored_cp, uint32_t('Q'));

    Conf *next = conf_copy(conf);
    conf_set_bool(next, CONF_DisableBidi, true);
    conf_set_bool(next, CONF_DisableArabicShaping, true);
    term_reconfig(term, next);
    conf_free(next);
    EXPECT_EQ(term->bidi_cache[0].input, nullptr);
    put(0, 0, U"\u05d0\u05d1");
    auto d = paint();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].text.substr(0, 2), U"\u05d0\u05d1");
}

TEST_F(Paint, ARowWithoutRightToLeftCharactersSkipsTheAlgorithm)
{
    put(1, 0, U"\u05d0\u05d1");
    paint();
    ASSERT_NE(term->bidi_in, nullptr);
    term->bidi_in[0].stored_cp = 0x7FFFFFFF; /* stays unless the algorithm runs again */
    put(0, 0, U"plain");
    auto d = paint();
    EXPECT_EQ(term->bidi_in[0].stored_cp, 0x7FFFFFFFu);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].text, U"plain     ");
}

/* The fake window with the slot that moves rows, recording each move. */
const window_vtable moving_vtable = [] {
    window_vtable vt = FakeWindow::vtable;
    vt.move_rows = [](TermWin *w, int top, int bot, int lines) {
        FakeWindow::of(w)->moves.push_back({top, bot, lines});
    };
    return vt;
}();

class PaintWithRowMoves : public Paint {
protected:
    void SetUp() override
    {
        Paint::SetUp();
        window.win.vt = &moving_vtable;
        put(0, 0, U"one");
        put(1, 0, U"two");
        put(2, 0, U"three");
        paint();
    }
};

TEST_F(PaintWithRowMoves, AScrollMovesTheShownRowsAndOnlyTheRowThatCameInIsDrawn)
{
    scroll(term, 0, 2, 1, true);
    EXPECT_TRUE(window.moves.empty()); /* the window hears of it while it paints */
    auto d = paint();
    EXPECT_EQ(window.moves, (std::vector<std::array<int, 3>>{{0, 2, 1}}));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].y, 2);
    EXPECT_EQ(d[0].text, U"          ");

    // Two scrolls of one region reach the window as one move, down here.
    window.moves.clear();
    put(0, 0, U"a");
    scroll(term, 0, 1, -1, true);
    scroll(term, 0, 1, -1, true);
    d = paint();
    EXPECT_EQ(window.moves, (std::vector<std::array<int, 3>>{{0, 1, -2}}));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].y, 0);
    EXPECT_EQ(d[1].y, 1);
}

TEST_F(PaintWithRowMoves, AMovedRowThatChangedSinceTheLastPaintIsDrawnAgain)
{
    put(1, 0, U"one  "); /* now as row 0 was painted, which it replaces */
    scroll(term, 0, 2, 1, true);
    auto d = paint();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].y, 0);
    EXPECT_EQ(d[0].text.substr(0, 5), U"one  ");
}

TEST_F(PaintWithRowMoves, MovesPastTheQueuesRoomAreLeftToTheCompare)
{
    make(24, 10);
    term->cursor_shown = false;
    for (int y = 0; y < 24; y++)
        put(y, 0, U"row " + std::u32string(1, char32_t('a' + y)));
    paint();
    // Two halves in turn, so no move merges into the last: most rows survive.
    for (int k = 0; k < MAX_PENDING_ROW_MOVES + 1; k++)
        scroll(term, k % 2 * 12, k % 2 * 12 + 11, 1, true);
    auto d = paint();
    EXPECT_EQ(window.moves.size(), size_t(MAX_PENDING_ROW_MOVES));
    // The first half's last move found the queue full: its rows moved without the window, so
    // the compare finds every one of them changed.
    std::set<int> rows;
    for (const DrawCall &call : d) {
        if (call.y < 12)
            rows.insert(call.y);
        if (call.y == 0) {
            EXPECT_EQ(call.text.substr(0, 5), U"row f");
        }
    }
    EXPECT_EQ(rows.size(), 12u);
}

TEST_F(PaintWithRowMoves, AScrolledBackViewIsNotMovedButCompared)
{
    scroll(term, 0, 2, 1, true); /* "one" into the scrollback */
    paint();
    window.moves.clear();
    term->scroll_on_disp = false;
    term->view_offset = -1;
    term_invalidate(term);
    paint();
    scroll(term, 0, 2, 1, true); /* the view stays on the same text */
    auto d = paint();
    EXPECT_EQ(term->view_offset, -2);
    EXPECT_TRUE(window.moves.empty());
    EXPECT_TRUE(d.empty());
}

TEST_F(PaintWithRowMoves, TheRowTheCursorWasDrawnOnIsRedrawnWhereItMoved)
{
    term->cursor_shown = true;
    term->curs = term_pos{1, 1};
    paint();
    scroll(term, 0, 2, 1, true); /* as SU: the cursor stays on row 1, "two" moves to row 0 */
    auto d = paint();
    bool row_zero_redrawn = false;
    for (const DrawCall &call : d)
        row_zero_redrawn |= call.y == 0 && call.x <= 1 && 1 < call.x + int(call.text.size()) &&
                            !(call.attrs & (ATTR_PAINT_ACTIVE_CURSOR | ATTR_PAINT_PASSIVE_CURSOR));
    EXPECT_TRUE(row_zero_redrawn);
}

} // namespace
