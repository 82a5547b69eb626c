/*
 * Mouse selection and copying on small screens: word, line and character spreading (across
 * wrapped lines too), rectangles, extending, the copy rules for trailing blanks and line
 * breaks, charset translation, clipboards, copy-all with its cap, clearing the scrollback.
 */
#include "input_fixture.h"

#include "terminal/copy.h"
#include "terminal/mouse.h"
#include "terminal/view_scroll.h"
#include "terminal/word_class.h"

namespace {

class SelectionTest : public InputTest {
protected:
    void SetUp() override { makeInput(4, 10); }

    void mouse(mouse_button cooked, mouse_action a, int x, int y, bool alt = false)
    {
        mouse_button raw = cooked == MBT_EXTEND ? MBT_RIGHT : cooked == MBT_PASTE ? MBT_MIDDLE : MBT_LEFT;
        term_mouse(term, raw, cooked, a, x, y, false, false, alt);
    }
    /* Press at one cell, drag to another, let go. */
    std::string drag(int x0, int y0, int x1, int y1, bool alt = false)
    {
        mouse(MBT_SELECT, MA_CLICK, x0, y0, alt);
        mouse(MBT_SELECT, MA_DRAG, x1, y1, alt);
        mouse(MBT_SELECT, MA_RELEASE, x1, y1, alt);
        return keptText();
    }
    std::string click(mouse_action a, int x, int y)
    {
        mouse(MBT_SELECT, a, x, y);
        mouse(MBT_SELECT, MA_RELEASE, x, y);
        return keptText();
    }
    void putRows(std::initializer_list<std::u32string> rows)
    {
        int y = 0;
        for (const auto &r : rows) {
            move(term, 0, y++, CLIP_NONE);
            type(r);
        }
    }
    void expectSelection(term_pos start, term_pos end)
    {
        EXPECT_EQ(term->selstart.y, start.y);
        EXPECT_EQ(term->selstart.x, start.x);
        EXPECT_EQ(term->selend.y, end.y);
        EXPECT_EQ(term->selend.x, end.x);
    }
};

TEST_F(SelectionTest, DoubleClickSelectsAWordAcrossAWrappedLineEnd)
{
    type(U"foo bar_baz, qux"); /* wraps after "foo bar_ba" */
    ASSERT_TRUE(lineAttrs(0) & LINE_WRAPPED);
    EXPECT_EQ(click(MA_2CLK, 5, 0), "bar_baz");
    expectSelection({0, 4}, {1, 1});
    EXPECT_EQ(term->selection_state, SELECTION_SELECTED);
    EXPECT_EQ(click(MA_2CLK, 0, 1), "bar_baz"); /* and back from the next line */
    EXPECT_EQ(click(MA_2CLK, 1, 1), ","); /* punctuation is a class of its own */
    EXPECT_EQ(click(MA_2CLK, 3, 1), "qux");

    makeInput(2, 10);
    type(U"ab\u65e5\u672c\u8a9ecd"); /* ideographs are a class of their own, two cells each */
    EXPECT_EQ(click(MA_2CLK, 3, 0), "\u65e5\u672c\u8a9e"); /* a right half counts as its left */
    EXPECT_EQ(click(MA_2CLK, 8, 0), "cd");
}

TEST_F(SelectionTest, TripleClickSelectsTheRowWithALineBreakOnlyAfterTrailingBlanks)
{
    putRows({U"hello", U"abcdefghij"});
    EXPECT_EQ(click(MA_3CLK, 2, 0), "hello\n");
    expectSelection({0, 0}, {0, 10});
    EXPECT_EQ(click(MA_3CLK, 2, 1), "abcdefghij");
}

TEST_F(SelectionTest, DraggingPastAShortLineEndCopiesToItsEnd)
{
    putRows({U"ab", U"cd", U"  ef  "});
    EXPECT_EQ(drag(1, 0, 6, 1), "b\ncd\n");
    expectSelection({0, 1}, {1, 10});
    EXPECT_EQ(drag(6, 0, 1, 1), "\ncd"); /* backwards: from the trailing blanks' start */
    EXPECT_EQ(drag(0, 2, 3, 2), "  ef");
    EXPECT_EQ(drag(2, 0, 4, 0), "\n"); /* only blanks: just the line break */
}

TEST_F(SelectionTest, AnAutowrappedLineCopiesAsOneLine)
{
    type(U"0123456789abcde");
    EXPECT_EQ(drag(0, 0, 9, 1), "0123456789abcde\n");
    EXPECT_EQ(drag(8, 0, 1, 1), "89ab");
}

TEST_F(SelectionTest, RectangularSelectionCopiesOnePiecePerRow)
{
    putRows({U"0123456789", U"abcdefg", U"ABCDEFGHIJ"});
    EXPECT_EQ(drag(5, 0, 9, 2, true), "56789\nfg\nFGHIJ");
    EXPECT_EQ(term->selection_shape, SELECTION_SHAPE_RECTANGULAR);
    expectSelection({0, 5}, {2, 10});
    EXPECT_EQ(drag(9, 2, 5, 0, true), "56789\nfg\nFGHIJ"); /* any corner to any corner */

    term->rect_select = true; /* Alt then gives the normal shape */
    EXPECT_EQ(drag(5, 0, 6, 1, true), "56789\nabcdefg");
    EXPECT_EQ(drag(5, 0, 6, 2), "56\nfg\nFG");
}

TEST_F(SelectionTest, ExtendingMovesTheNearerEnd)
{
    putRows({U"0123456789", U"abcdefghij"});
    EXPECT_EQ(drag(2, 0, 4, 0), "234");
    mouse(MBT_EXTEND, MA_CLICK, 7, 0);
    mouse(MBT_EXTEND, MA_RELEASE, 7, 0);
    EXPECT_EQ(keptText(), "234567");
    mouse(MBT_EXTEND, MA_CLICK, 0, 0);
    mouse(MBT_EXTEND, MA_DRAG, 1, 0);
    mouse(MBT_EXTEND, MA_RELEASE, 1, 0);
    EXPECT_EQ(keptText(), "1234567");

    EXPECT_EQ(drag(2, 0, 4, 1, true), "234\ncde");
    mouse(MBT_EXTEND, MA_CLICK, 8, 1, true); /* the far corner stays */
    mouse(MBT_EXTEND, MA_RELEASE, 8, 1, true);
    EXPECT_EQ(keptText(), "2345678\ncdefghi");
}

TEST_F(SelectionTest, ClicksAndDragsThatSelectNothing)
{
    putRows({U"0123456789"});
    EXPECT_EQ(drag(2, 0, 4, 0), "234");
    /* A drag with no press before it, and a press let go where it started. */
    mouse(MBT_SELECT, MA_DRAG, 8, 0);
    EXPECT_EQ(term->selection_state, SELECTION_SELECTED);
    mouse(MBT_SELECT, MA_CLICK, 5, 0);
    mouse(MBT_SELECT, MA_DRAG, 5, 0);
    EXPECT_EQ(term->selection_state, SELECTION_ABOUT_TO);
    mouse(MBT_SELECT, MA_RELEASE, 5, 0);
    EXPECT_EQ(term->selection_state, SELECTION_NONE);
    EXPECT_EQ(keptText(), "234");
}

TEST_F(SelectionTest, DraggingAboveTheViewScrollsItBack)
{
    makeInput(3, 10);
    for (int i = 0; i < 5; i++) {
        move(term, 0, 2, CLIP_NONE);
        type(std::u32string(U"line") + char32_t('0' + i));
        scroll(term, 0, 2, 1, true);
    }
    term->scroll_on_disp = false;
    mouse(MBT_SELECT, MA_CLICK, 2, 0);
    mouse(MBT_SELECT, MA_DRAG, 2, -1);
    EXPECT_EQ(term->view_offset, -1);
    mouse(MBT_SELECT, MA_DRAG, 2, -4);
    EXPECT_EQ(term->view_offset, -2);
    mouse(MBT_SELECT, MA_RELEASE, 0, 0);
    EXPECT_EQ(keptText(), "ne1\nline2\nlin"); /* the release does not move the end */
}

TEST_F(SelectionTest, ClicksOnARightToLeftRunFindTheirLogicalCells)
{
    type(U"ab \u05d0\u05d1\u05d2 c"); /* shown as "ab " then gimel, bet, alef */
    mouse(MBT_SELECT, MA_CLICK, 3, 0);
    EXPECT_EQ(term->selection_anchor.x, 5);
    mouse(MBT_SELECT, MA_DRAG, 4, 0);
    mouse(MBT_SELECT, MA_RELEASE, 4, 0);
    EXPECT_EQ(keptText(), "\u05d1\u05d2");
    term->no_bidi = term->no_arabic_shaping = true;
    EXPECT_EQ(drag(3, 0, 4, 0), "\u05d0\u05d1");
}

TEST_F(SelectionTest, CopiesTranslateTaggedBytesAndKeepAttributes)
{
    term->pen_attrs |= ATTR_BOLD;
    type(U"e\u0301");
    term_display_graphic_char(term, CHARSET_LINE_DRAWING | 'q');
    EXPECT_EQ(click(MA_3CLK, 0, 0), "e\u0301\u2500\n");
    ASSERT_EQ(term->kept_selection_length, 4);
    /* A combining character takes its cell's attributes; a line break has none. */
    EXPECT_EQ(term->kept_selection_attrs[1] & int(ATTR_BOLD), int(ATTR_BOLD));
    EXPECT_EQ(term->kept_selection_attrs[3], 0);
    term->rawcnp = true;
    EXPECT_EQ(click(MA_3CLK, 0, 0), "e\u0301q\n");
}

TEST_F(SelectionTest, ClipboardsGetTheSelectionAndCopyAllAsksTheWindowToDeselect)
{
    const int clipboards[] = {CLIP_LOCAL, 3};
    term_set_selection_clipboards(term, clipboards, 2);
    putRows({U"one", U"two"});
    drag(0, 0, 1, 0);
    ASSERT_EQ(clip_writes.size(), 1u);
    EXPECT_EQ(clip_writes[0].clipboard, 3);
    EXPECT_EQ(utf8(clip_writes[0].text), "on");
    EXPECT_FALSE(clip_writes[0].deselect);

    for (int i = 0; i < 2; i++)
        scroll(term, 0, 3, 1, true); /* "one" and "two" into the scrollback */
    move(term, 0, 1, CLIP_NONE);
    type(U"three");
    const int window_only[] = {5};
    term_copyall(term, window_only, 1);
    ASSERT_EQ(clip_writes.size(), 2u);
    EXPECT_EQ(utf8(clip_writes[1].text), "one\ntwo\n\nthree\n");
    EXPECT_TRUE(clip_writes[1].deselect);
    EXPECT_EQ(keptText(), "on"); /* the local store was not listed */

    term_request_copy(term, window_only, 1);
    ASSERT_EQ(clip_writes.size(), 3u);
    EXPECT_EQ(utf8(clip_writes[2].text), "on");
    const int local[] = {CLIP_LOCAL};
    EXPECT_DEATH(term_request_copy(term, local, 1), "CLIP_LOCAL");
}

TEST_F(SelectionTest, CopyAllGivesUpBeyondTheCap)
{
    /* Rows of cells carrying 32 combining accents each: 65 bytes of UTF-8 per cell. */
    makeInput(2, 100, 1000);
    auto fill_and_scroll = [&](int lines) {
        for (int n = 0; n < lines; n++) {
            term_line *line = scrlineptr(term, 1);
            for (int x = 0; x < term->cols; x++) {
                line->chars[x].chr = 'x';
                for (int i = 0; i < MAX_COMBINING; i++)
                    add_cc(line, x, 0x301);
            }
            scroll(term, 0, 1, 1, true);
        }
    };
    const int all[] = {CLIP_LOCAL};
    fill_and_scroll(100);
    EXPECT_TRUE(term_copyall(term, all, 1));
    EXPECT_EQ(term->kept_selection_length, 100 * (100 * 33 + 1));

    fill_and_scroll(600); /* 700 lines: about 4.5 MB */
    EXPECT_FALSE(term_copyall(term, all, 1)); /* so the caller can tell it from no text */
    EXPECT_EQ(term->kept_selection_length, 100 * (100 * 33 + 1)); /* unchanged */
}

TEST_F(SelectionTest, PasteClicksPasteTheirClipboard)
{
    putRows({U"hi"});
    click(MA_3CLK, 0, 0);
    term->paste_clipboard = CLIP_LOCAL;
    mouse(MBT_PASTE, MA_CLICK, 0, 0);
    EXPECT_EQ(take(), "");
    runCallbacks();
    EXPECT_EQ(take(), "hi\r");

    term->paste_clipboard = 2;
    mouse(MBT_PASTE, MA_CLICK, 0, 0);
    ASSERT_EQ(paste_requests.size(), 1u);
    EXPECT_EQ(paste_requests[0], 2);
    term->paste_clipboard = CLIP_NULL;
    mouse(MBT_PASTE, MA_CLICK, 0, 0);
    EXPECT_EQ(paste_requests.size(), 1u);
}

TEST_F(SelectionTest, ClearingTheScrollbackRemovesOnlyASelectionThatStartsThere)
{
    putRows({U"aa", U"bb"});
    scroll(term, 0, 3, 1, true);
    ASSERT_EQ(scrollbackCount(), 1);
    drag(0, 0, 1, 0); /* on the screen */
    term_clrsb(term);
    EXPECT_EQ(term->selection_state, SELECTION_SELECTED);
    EXPECT_EQ(scrollbackCount(), 0);

    scroll(term, 0, 3, 1, true);
    term->view_offset = -1;
    drag(0, 0, 1, 1); /* starts in the scrollback */
    EXPECT_EQ(term->selstart.y, -1);
    term_clrsb(term);
    EXPECT_EQ(term->selection_state, SELECTION_NONE);
    EXPECT_EQ(term->view_offset, 0);
    EXPECT_EQ(term->tempsblines, 0);
    EXPECT_TRUE(term->scrollbar_due);
}

TEST_F(SelectionTest, ScrollingTheViewIsClampedToTheScrollback)
{
    for (int i = 0; i < 6; i++)
        scroll(term, 0, 3, 1, true);
    term_scroll(term, -1, -4);
    EXPECT_EQ(term->view_offset, -4);
    term_scroll(term, 0, -5);
    EXPECT_EQ(term->view_offset, -6);
    term_scroll(term, 1, 2);
    EXPECT_EQ(term->view_offset, -4);
    term_scroll(term, 0, 10);
    EXPECT_EQ(term->view_offset, 0);
}

TEST_F(SelectionTest, WordClassesBeyondAscii)
{
    const struct {
        uint32_t c;
        int word_class;
    } cases[] = {
        {'a', 2},
        {' ', 0},
        {'.', 2},
        {',', 1},
        {0xA0, 0},
        {0xBF, 1},
        {0xD7, 1},
        {0xE9, 2},
        {0x37E, 1},
        {0x2003, 0},
        {0x2075, 2},
        {0x2014, 1},
        {0x3000, 0},
        {0x3002, 1},
        {0x3042, 3},
        {0x4E00, 3},
        {0xAC00, 3},
        {0xFF0C, 1},
        {0xFF21, 2},
        {0xFFF9, 0},
        {0x1F600, 2},
        {CHARSET_ASCII | 'a', 2},
        {CHARSET_LINE_DRAWING | 'q', 1}, /* U+2500 */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.c);
        EXPECT_EQ(wordtype(term, c.c), c.word_class);
    }
    term->word_class_table[uint8_t('a')] = 7;
    EXPECT_EQ(wordtype(term, 'a'), 7);
}

} // namespace
