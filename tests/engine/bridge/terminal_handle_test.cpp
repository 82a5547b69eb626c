/*
 * A terminal handle end to end through the kx_ interface: creation, feeding and painting, the
 * grid a render after every chunk leaves against one render at the end, the display order
 * after a new line code page, the palette after the first tick, titles, the cursor, and
 * resetting.
 */
#include "bridge_fixture.h"

#include "conf/conf.h"

#include <cstring>
#include <random>

namespace {

using TerminalHandle = BridgeHandle;

TEST(TerminalHandleCreation, SizesAreClampedAndTheEngineOverridesApply)
{
    kx_terminal *small = kx_terminal_new(1, 1);
    EXPECT_NE(kx_terminal_cell(small, 1, 1), nullptr);
    EXPECT_EQ(kx_terminal_cell(small, 2, 0), nullptr);
    EXPECT_STREQ(conf_get_str(small->conf, CONF_LineCodePage), "UTF-8");
    EXPECT_FALSE(conf_get_bool(small->conf, CONF_UTF8Override));
    EXPECT_FALSE(conf_get_bool(small->conf, CONF_BlinkCur));
    EXPECT_FALSE(conf_get_bool(small->conf, CONF_MouseAutocopy));
    EXPECT_EQ(conf_get_int(small->conf, CONF_RemoteQTitleAction), 1);
    EXPECT_STREQ(kx_terminal_title(small), "");
    kx_terminal_free(small);

    kx_terminal *big = kx_terminal_new(5000, 5000);
    EXPECT_NE(kx_terminal_cell(big, 999, 499), nullptr);
    EXPECT_EQ(kx_terminal_cell(big, 1000, 0), nullptr);
    EXPECT_EQ(kx_terminal_cell(big, 0, 500), nullptr);
    kx_terminal_free(big);
    kx_terminal_free(nullptr);
}

TEST_F(TerminalHandle, PaletteArrivesWithTheFirstTick)
{
    EXPECT_EQ(kx_terminal_palette_colour(t, 256), 0u);
    settle();
    EXPECT_EQ(kx_terminal_palette_colour(t, 256), 0xBBBBBBu);
}

TEST_F(TerminalHandle, FedTextIsPaintedIntoTheGrid)
{
    feed("hello\r\n\x1b[1;31mred\x1b[m \xe4\xb8\x80x");
    EXPECT_EQ(rowText(0), "hello");
    EXPECT_STREQ(kx_terminal_cell(t, 0, 1)->text, "r");
    EXPECT_EQ(kx_terminal_cell(t, 0, 1)->fg, kx_terminal_palette_colour(t, 9)); /* bold style 2 */
    EXPECT_EQ(kx_terminal_cell(t, 4, 1)->width, 2);
    EXPECT_EQ(kx_terminal_cell(t, 5, 1)->width, 0);
    EXPECT_EQ(kx_terminal_cell(t, 5, 1)->bg, kx_terminal_cell(t, 4, 1)->bg);
    EXPECT_STREQ(kx_terminal_cell(t, 6, 1)->text, "x");
    EXPECT_EQ(kx_terminal_cursor_x(t), 7);
    EXPECT_EQ(kx_terminal_cursor_y(t), 1);
    EXPECT_EQ(kx_terminal_cursor_visible(t), 1);
    feed("\x1b[?25l");
    EXPECT_EQ(kx_terminal_cursor_visible(t), 0);
}

TEST_F(TerminalHandle, ANewTerminalDrawsBordersAndSendsHomeAndEndAsItsTerminalTypeSays)
{
    /* xterm-256color, the type sessions announce, draws boxes through the line-drawing set in
     * UTF-8 too */
    feed("\x1b(0lqqk\x1b(B\r\nx\x1b(0x\x1b(Bx");
    EXPECT_EQ(rowText(0), "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90");
    EXPECT_EQ(rowText(1), "x\xe2\x94\x82x");

    /* and reads Home and End as cursor keys, in both cursor-key modes */
    kx_terminal_key(t, 5, 0, 0, 0);
    kx_terminal_key(t, 6, 0, 0, 0);
    EXPECT_EQ(takeOutput(), "\x1b[H\x1b[F");
    feed("\x1b[?1h");
    kx_terminal_key(t, 5, 0, 0, 0);
    kx_terminal_key(t, 6, 1, 0, 0);
    EXPECT_EQ(takeOutput(), "\x1bOH\x1b[1;2F");
}

TEST_F(TerminalHandle, RenderRepaintsEveryCellAndRaisesTheRevision)
{
    feed("abc");
    uint64_t rev = kx_terminal_paint_revision(t);
    kx_terminal_render(t);
    EXPECT_EQ(kx_terminal_paint_revision(t), rev + 1);
    kx_terminal_render(t);
    EXPECT_EQ(kx_terminal_paint_revision(t), rev + 2);

    /* same size keeps the grid; a new size gives a zeroed one that a render fills again */
    const kx_cell *grid = kx_terminal_cell(t, 0, 0);
    kx_terminal_resize(t, 80, 24);
    EXPECT_EQ(kx_terminal_cell(t, 0, 0), grid);
    kx_terminal_resize(t, 60, 20);
    EXPECT_STREQ(kx_terminal_cell(t, 0, 0)->text, "");
    kx_terminal_render(t);
    EXPECT_EQ(rowText(0), "abc");
}

/* Output that changes cells by every means: colours and attributes, right-to-left, wide,
 * combining and paired characters, moves, erases, inserts, scrolls and scroll regions, the
 * alternate screen and double-size lines. */
const char *const grid_pieces[] = {
    "abc",
    "xyz ",
    "\xd7\x90\xd7\x91 ",
    "\xd8\xa7\xd9\x84",
    "\xe4\xb8\xad\xe6\x96\x87",
    "e\xcc\x81",
    "\xf0\x9f\x87\xac\xf0\x9f\x87\xa7",
    "\r\n",
    "\n",
    "\b",
    "\t",
    "\x1b[31m",
    "\x1b[1;44m",
    "\x1b[7m",
    "\x1b[5m",
    "\x1b[38;2;10;20;30m",
    "\x1b[48;2;200;100;0m",
    "\x1b[38;2;10;20;31m",
    "\x1b[m",
    "\x1b[3;5H",
    "\x1b[H",
    "\x1b[2@",
    "\x1b[3P",
    "\x1b[L",
    "\x1b[2M",
    "\x1b[3X",
    "\x1b[K",
    "\x1b[1K",
    "\x1b[J",
    "\x1b[2S",
    "\x1b[T",
    "\x1b[2;4r",
    "\x1b[r",
    "\x1b"
    "D",
    "\x1b"
    "M",
    "\x1b[?1049h",
    "\x1b[?1049l",
    "\x1b#6",
    "\x1b#3",
    "\x1b#5",
    "\x1b[?5h",
    "\x1b[?5l",
};

/* The two grids byte for byte, cell by cell. */
void expect_same_grid(kx_terminal *often, kx_terminal *once)
{
    for (int y = 0; y < once->rows; y++)
        for (int x = 0; x < once->cols; x++)
            EXPECT_EQ(memcmp(kx_terminal_cell(often, x, y), kx_terminal_cell(once, x, y), sizeof(kx_cell)), 0)
                << "cell " << x << "," << y << ": \"" << kx_terminal_cell(often, x, y)->text
                << "\" against \"" << kx_terminal_cell(once, x, y)->text << "\"";
}

TEST(TerminalHandleGrid, ARenderAfterEveryChunkLeavesTheGridOneRenderMakes)
{
    std::mt19937 rng(20261218);
    for (int round = 0; round < 60; round++) {
        kx_terminal *often = kx_terminal_new(12, 6), *once = kx_terminal_new(12, 6);
        std::string trace;
        for (int step = 0; step < 40; step++) {
            std::string chunk;
            for (int k = 0; k < 3; k++)
                chunk += grid_pieces[rng() % std::size(grid_pieces)];
            trace += chunk;
            kx_terminal_feed(often, chunk.data(), chunk.size());
            kx_terminal_feed(once, chunk.data(), chunk.size());
            if (rng() % 6 == 0) {
                const int lines = int(rng() % 7) - 3;
                trace += "<view " + std::to_string(lines) + ">";
                kx_terminal_scroll(often, lines);
                kx_terminal_scroll(once, lines);
            }
            kx_terminal_render(often);
        }
        kx_terminal_render(once);
        SCOPED_TRACE(::testing::PrintToString(trace));
        expect_same_grid(often, once);
        kx_terminal_free(often);
        kx_terminal_free(once);
    }
}

/* Output that scrolls the shown rows every way: the whole screen, regions, reverse index at
 * the top, SU and SD, inserted and deleted lines, the alternate screen, double-width lines and
 * the cursor hidden and shown, among plain writes. */
const char *const scroll_pieces[] = {
    "abc",
    "xyz\r\n",
    "\r\n",
    "\n",
    "\n\n\n",
    "\x1b[31mred\x1b[m",
    "\x1b[7mrev\x1b[m ",
    "\xe4\xb8\xad",
    "\xd7\x90\xd7\x91",
    "\x1b[H",
    "\x1b[6;1H",
    "\x1b[3;2H",
    "\x1b"
    "M",
    "\x1b"
    "M\x1b"
    "M",
    "\x1b"
    "D",
    "\x1b[S",
    "\x1b[3S",
    "\x1b[T",
    "\x1b[2T",
    "\x1b[L",
    "\x1b[2M",
    "\x1b[2;5r",
    "\x1b[3;4r",
    "\x1b[1;6r",
    "\x1b[r",
    "\x1b[?1049h",
    "\x1b[?1049l",
    "\x1b#6",
    "\x1b#3",
    "\x1b#4",
    "\x1b[?25l",
    "\x1b[?25h",
    "\x1b[K",
    "\x1b[2J",
    "\x1b[2K",
    // Rows rewritten away from the cursor, so a moved row may come to hold what its new row
    // held at the last render.
    "\x1b[1;1Habc\x1b[K\x1b[5;1H",
    "\x1b[2;1Hxyz\x1b[K\x1b[5;1H",
    "\x1b[2;1Habc\x1b[K\x1b[5;1H\x1b[S",
    "\x1b[1;1Hxyz\x1b[K\x1b[5;1H\x1b[T",
    // More regions moved than one render passes on.
    "\x1b[1;3r\x1b[S\x1b[4;6r\x1b[T\x1b[1;3r\x1b[S\x1b[4;6r\x1b[T\x1b[1;3r\x1b[S\x1b[4;6r\x1b[T"
    "\x1b[1;3r\x1b[S\x1b[4;6r\x1b[T\x1b[1;3r\x1b[S\x1b[4;6r\x1b[T\x1b[r",
};

/* What the application may do between chunks: scroll the view, select with the mouse. */
void act_on_both(std::mt19937 &rng, kx_terminal *often, kx_terminal *once, std::string &trace)
{
    switch (rng() % 8) {
    case 0: {
        const int lines = int(rng() % 7) - 3;
        trace += "<view " + std::to_string(lines) + ">";
        for (kx_terminal *t : {often, once})
            kx_terminal_scroll(t, lines);
        break;
    }
    case 1: {
        const int x0 = int(rng() % 12), y0 = int(rng() % 6), x1 = int(rng() % 12), y1 = int(rng() % 6),
                  alt = int(rng() % 2);
        trace += "<select " + std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," +
                 std::to_string(y1) + (alt ? " block>" : ">");
        for (kx_terminal *t : {often, once}) {
            kx_terminal_mouse(t, 0, x0, y0, 0, alt, 0);
            kx_terminal_mouse(t, 1, x1, y1, 0, alt, 0);
        }
        break;
    }
    default: break;
    }
}

TEST(TerminalHandleGrid, ScrollsBetweenRendersLeaveTheGridOneRenderMakes)
{
    std::mt19937 rng(20261219);
    for (int round = 0; round < 150; round++) {
        kx_terminal *often = kx_terminal_new(12, 6), *once = kx_terminal_new(12, 6);
        std::string trace;
        for (int step = 0; step < 40; step++) {
            std::string chunk;
            for (int k = int(rng() % 6); k >= 0; k--)
                chunk += scroll_pieces[rng() % std::size(scroll_pieces)];
            trace += chunk;
            kx_terminal_feed(often, chunk.data(), chunk.size());
            kx_terminal_feed(once, chunk.data(), chunk.size());
            act_on_both(rng, often, once, trace);
            // Now and then several chunks' scrolls reach one render.
            if (rng() % 4 != 0) {
                kx_terminal_render(often);
                trace += "<render>";
            }
        }
        kx_terminal_render(often);
        kx_terminal_render(once);
        SCOPED_TRACE(::testing::PrintToString(trace));
        expect_same_grid(often, once);
        kx_terminal_free(often);
        kx_terminal_free(once);
    }
}

TEST_F(TerminalHandle, ANewLineCodePageShowsStoredBytesInItsOwnDisplayOrder)
{
    kx_terminal_set_string(t, "line_codepage", "ISO-8859-1");
    kx_terminal_apply_options(t, 0);
    feed("a\xe0\xe1");
    kx_terminal_render(t);
    EXPECT_EQ(rowText(0), "a\u00e0\u00e1");
    // The same bytes are Hebrew letters in ISO-8859-8, shown right to left after the "a".
    kx_terminal_set_string(t, "line_codepage", "ISO-8859-8");
    kx_terminal_apply_options(t, 0);
    kx_terminal_render(t);
    EXPECT_EQ(rowText(0), "a\u05d1\u05d0");
}

TEST_F(TerminalHandle, RemoteTitlesAndIconTitlesReplaceTheTitle)
{
    feed("\x1b]2;first\x07");
    EXPECT_STREQ(kx_terminal_title(t), "first");
    feed("\x1b]1;icon\x1b\\");
    EXPECT_STREQ(kx_terminal_title(t), "icon");
    feed("\x1b]0;a\xc2\x9b"
         "b\x07");
    EXPECT_STREQ(kx_terminal_title(t), "ab");
}

TEST_F(TerminalHandle, ApplyingOptionsTakesEffectOnlyThen)
{
    feed("keep");
    ASSERT_EQ(kx_terminal_set_option(t, "bold_style", 1), 1); /* read straight from the conf */
    ASSERT_EQ(kx_terminal_set_string(t, "line_codepage", "ISO-8859-1"), 1);
    feed("\xe9|");
    EXPECT_STREQ(kx_terminal_cell(t, 4, 0)->text, "\xe2\x96\x92"); /* still UTF-8 */
    kx_terminal_apply_options(t, 0);
    feed("\xe9");
    EXPECT_STREQ(kx_terminal_cell(t, 6, 0)->text, "\xc3\xa9");
    EXPECT_EQ(rowText(0).substr(0, 4), "keep");

    kx_terminal_apply_options(t, 1);
    settle();
    EXPECT_EQ(rowText(0), "");
}

TEST_F(TerminalHandle, ResetClearsTheScreenButKeepsTitleAndOutput)
{
    feed("text\x1b]2;t\x07\x1b[6n");
    size_t queued = kx_terminal_pending_output(t);
    EXPECT_GT(queued, 0u);
    t->win.vt->bell(&t->win, 1);
    kx_terminal_reset(t);
    settle();
    EXPECT_EQ(rowText(0), "");
    EXPECT_STREQ(kx_terminal_title(t), "t");
    EXPECT_EQ(kx_terminal_pending_output(t), queued);
    EXPECT_EQ(kx_terminal_take_bell_event(t), 0);
    EXPECT_EQ(kx_terminal_take_bell(t), 1);
}

} // namespace
