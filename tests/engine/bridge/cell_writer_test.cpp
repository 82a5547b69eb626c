/*
 * The cell writer (the draw_text window slot): colours after reverse video and bold styles,
 * wide and combining characters, double-width lines and the limits of a row.
 */
#include "bridge_fixture.h"

#include "conf/conf.h"

#include <cstring>

namespace {

constexpr uint32_t FG = 0x101010, FG_BOLD = 0x202020, BG = 0x303030, BG_BOLD = 0x353535, RED = 0x400000,
                   BRIGHT_RED = 0x500000;

class CellWriter : public BridgeHandle {
protected:
    void SetUp() override
    {
        BridgeHandle::SetUp();
        setPalette(OSC4_COLOUR_FG, FG);
        setPalette(OSC4_COLOUR_FG_BOLD, FG_BOLD);
        setPalette(OSC4_COLOUR_BG, BG);
        setPalette(1, RED);
        setPalette(9, BRIGHT_RED);
    }
};

TEST_F(CellWriter, BoldStylesPickTheFontTheColourOrBoth)
{
    struct Case {
        int style;
        unsigned fg;
        uint32_t expected_fg;
        int expected_bold;
    };
    const Case cases[] = {
        {1, 1, RED, 1},       {2, 1, BRIGHT_RED, 0}, {3, 1, BRIGHT_RED, 1}, {2, 9, BRIGHT_RED, 0},
        {2, 256, FG_BOLD, 0}, {1, 256, FG, 1},       {2, 100, 0, 0}, /* only 0-15 and the default brighten; entry 100 is still black */
    };
    for (const Case &c : cases) {
        conf_set_int(t->conf, CONF_BoldAsColour, c.style);
        draw(0, 0, U"b", attrsOf(c.fg, 258, ATTR_BOLD));
        EXPECT_EQ(cell(0, 0).fg, c.expected_fg) << "style " << c.style << " fg " << c.fg;
        EXPECT_EQ(cell(0, 0).bold, c.expected_bold) << "style " << c.style << " fg " << c.fg;
        EXPECT_EQ(cell(0, 0).bg, BG);
    }
}

TEST_F(CellWriter, ReverseVideoSwapsColoursAndTrueColoursFirst)
{
    draw(0, 0, U"r", attrsOf(256, 258, ATTR_REVERSE));
    EXPECT_EQ(cell(0, 0).fg, BG);
    EXPECT_EQ(cell(0, 0).bg, FG);

    truecolour tc = {{1, 0xAA, 0xBB, 0xCC}, optionalrgb_none};
    draw(1, 0, U"r", attrsOf(256, 258, ATTR_REVERSE), 0, tc);
    EXPECT_EQ(cell(1, 0).fg, BG);
    EXPECT_EQ(cell(1, 0).bg, 0xAABBCCu);

    /* reverse happens before bold colouring: the swapped-in default background becomes the
     * bold background, so bold still shows on default colours */
    setPalette(OSC4_COLOUR_BG_BOLD, BG_BOLD);
    draw(2, 0, U"r", attrsOf(1, 258, ATTR_REVERSE | ATTR_BOLD));
    EXPECT_EQ(cell(2, 0).fg, BG_BOLD);
    EXPECT_EQ(cell(2, 0).bg, RED);
    draw(3, 0, U"r", attrsOf(256, 258, ATTR_REVERSE | ATTR_BOLD));
    EXPECT_EQ(cell(3, 0).fg, BG_BOLD);
    EXPECT_EQ(cell(3, 0).bg, FG);
    conf_set_int(t->conf, CONF_BoldAsColour, 1);
    draw(4, 0, U"r", attrsOf(256, 258, ATTR_REVERSE | ATTR_BOLD));
    EXPECT_EQ(cell(4, 0).fg, BG);
    EXPECT_EQ(cell(4, 0).bold, 1);
}

TEST_F(CellWriter, IndexesBeyondThePaletteFallBackToTheDefaults)
{
    draw(0, 0, U"x", attrsOf(300, 400));
    EXPECT_EQ(cell(0, 0).fg, FG);
    EXPECT_EQ(cell(0, 0).bg, BG);
}

TEST_F(CellWriter, FlagsAndTextOfARun)
{
    draw(3, 1, U"a\u00e9\u4e00", attrsOf(256, 258, ATTR_UNDERLINE | ATTR_DIM | ATTR_STRIKETHROUGH));
    EXPECT_STREQ(cell(3, 1).text, "a");
    EXPECT_STREQ(cell(4, 1).text, "\xc3\xa9");
    EXPECT_STREQ(cell(5, 1).text, "\xe4\xb8\x80");
    for (int x = 3; x <= 5; x++) {
        EXPECT_EQ(cell(x, 1).width, 1);
        EXPECT_EQ(cell(x, 1).underline, 1);
        EXPECT_EQ(cell(x, 1).dim, 1);
        EXPECT_EQ(cell(x, 1).strikethrough, 1);
        EXPECT_EQ(cell(x, 1).bold, 0);
    }
    EXPECT_STREQ(cell(2, 1).text, "");
    EXPECT_EQ(cell(6, 1).width, 0); /* untouched zeroed cell */
}

TEST_F(CellWriter, WideCharacterLeavesAContinuationCellWithItsBackground)
{
    draw(0, 0, U"\u4e00\u4e01", attrsOf(1, 258, ATTR_WIDE));
    EXPECT_EQ(cell(0, 0).width, 2);
    EXPECT_STREQ(cell(2, 0).text, "\xe4\xb8\x81");
    const kx_cell &cont = cell(1, 0);
    EXPECT_STREQ(cont.text, "");
    EXPECT_EQ(cont.width, 0);
    EXPECT_EQ(cont.fg, 0u);
    EXPECT_EQ(cont.bg, BG);
    EXPECT_EQ(cont.underline + cont.bold + cont.dim + cont.strikethrough, 0);
}

TEST_F(CellWriter, DoubleWidthLinesDoubleColumnAndWidth)
{
    draw(1, 2, U"ab", attrsOf(256, 258), LINE_DOUBLE_WIDTH);
    EXPECT_STREQ(cell(2, 2).text, "a");
    EXPECT_EQ(cell(2, 2).width, 2);
    EXPECT_EQ(cell(3, 2).width, 0);
    EXPECT_STREQ(cell(4, 2).text, "b");

    draw(0, 3, U"\u4e00x", attrsOf(256, 258, ATTR_WIDE), LINE_DOUBLE_TOP);
    EXPECT_EQ(cell(0, 3).width, 4);
    for (int x = 1; x < 4; x++)
        EXPECT_EQ(cell(x, 3).width, 0) << x;
    EXPECT_STREQ(cell(4, 3).text, "x");
}

TEST_F(CellWriter, CombiningCharactersShareOneCellUpTo63Bytes)
{
    draw(0, 0, U"e\u0301\u0302", attrsOf(256, 258, ATTR_PAINT_COMBINING));
    EXPECT_STREQ(cell(0, 0).text, "e\xcc\x81\xcc\x82");
    EXPECT_STREQ(cell(1, 0).text, ""); /* the run ends with its one cell */

    /* 1 + 31 * 2 bytes fit exactly; the 32nd two-byte mark would make 65 */
    std::u32string many = U"e" + std::u32string(40, U'\u0301');
    draw(0, 1, many, attrsOf(256, 258, ATTR_PAINT_COMBINING));
    EXPECT_EQ(strlen(cell(0, 1).text), 63u);

    /* a 4-byte mark that does not fit whole is left out, and a smaller one after it still fits */
    std::u32string mixed = U"e" + std::u32string(30, U'\u0301') + U"\U0001F3FB\u0301";
    draw(0, 2, mixed, attrsOf(256, 258, ATTR_PAINT_COMBINING));
    std::string text = cell(0, 2).text;
    EXPECT_EQ(text.size(), 63u);
    EXPECT_EQ(text.find("\xf0"), std::string::npos);
}

TEST_F(CellWriter, NonScalarValuesBecomeTheReplacementCharacter)
{
    draw(0, 0, std::u32string{0xD800, 0x110000}, attrsOf(256, 258));
    EXPECT_STREQ(cell(0, 0).text, "\xef\xbf\xbd");
    EXPECT_STREQ(cell(1, 0).text, "\xef\xbf\xbd");
}

TEST_F(CellWriter, RowLimits)
{
    draw(-2, 0, U"abcd", attrsOf(256, 258));
    EXPECT_STREQ(cell(0, 0).text, "c");
    EXPECT_STREQ(cell(1, 0).text, "d");

    draw(78, 1, U"xyz", attrsOf(256, 258));
    EXPECT_STREQ(cell(79, 1).text, "y");
    EXPECT_STREQ(cell(0, 2).text, ""); /* never spills into the next row */

    draw(79, 3, U"\u4e00", attrsOf(256, 258, ATTR_WIDE));
    EXPECT_EQ(cell(79, 3).width, 2);
    EXPECT_STREQ(cell(0, 4).text, "");

    draw(0, 24, U"q", attrsOf(256, 258));
    draw(0, -1, U"q", attrsOf(256, 258));
    for (int y = 0; y < 24; y++)
        EXPECT_STRNE(cell(0, y).text, "q") << y;
}

TEST_F(CellWriter, PaletteSlotStopsAtTheLastEntry)
{
    rgb colours[4] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    t->win.vt->palette_set(&t->win, 260, 4, colours);
    EXPECT_EQ(kx_terminal_palette_colour(t, 260), 0x010203u);
    EXPECT_EQ(kx_terminal_palette_colour(t, 261), 0x040506u);
    EXPECT_EQ(kx_terminal_palette_colour(t, 262), 0u);
    EXPECT_EQ(kx_terminal_palette_colour(t, -1), 0u);
}

TEST_F(CellWriter, GridClampsAndKeepsItsPointerAtTheSameSize)
{
    const kx_cell *before = kx_terminal_cell(t, 0, 0);
    draw(0, 0, U"k", attrsOf(256, 258));
    kx_terminal_resize(t, 80, 24);
    EXPECT_EQ(kx_terminal_cell(t, 0, 0), before);
    EXPECT_STREQ(cell(0, 0).text, "k");

    kx_terminal_resize(t, 1, 1);
    EXPECT_EQ(t->cols, 2);
    EXPECT_EQ(t->rows, 2);
    EXPECT_STREQ(cell(0, 0).text, "");
    EXPECT_EQ(kx_terminal_cell(t, 2, 0), nullptr);
    EXPECT_EQ(kx_terminal_cell(t, 0, 2), nullptr);
    EXPECT_EQ(kx_terminal_cell(t, -1, 0), nullptr);

    kx_terminal_resize(t, 5000, 5000);
    EXPECT_EQ(t->cols, 1000);
    EXPECT_EQ(t->rows, 500);
    EXPECT_NE(kx_terminal_cell(t, 999, 499), nullptr);
}

} // namespace
