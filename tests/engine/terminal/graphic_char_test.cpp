/*
 * Placing printable characters: autowrap at the right margin (pending, immediate in VT52 mode,
 * or off), double-width characters with wrap padding or U+FFFD, overwriting half of one,
 * combining characters, insert mode, and a wrap at the bottom feeding the scrollback.
 */
#include "screen_fixture.h"
#include "session_log_capture.h"

namespace {

using GraphicChar = ScreenTest;

TEST_F(GraphicChar, TheCharacterAfterTheLastColumnWrapsFirst)
{
    make(3, 80);
    type(std::u32string(80, U'a'));
    EXPECT_EQ(term->curs.x, 79);
    EXPECT_EQ(term->curs.y, 0);
    EXPECT_TRUE(term->wrap_due);
    EXPECT_EQ(lineAttrs(0), 0);

    type(U"b");
    EXPECT_EQ(text(0), std::string(80, 'a'));
    EXPECT_EQ(lineAttrs(0), LINE_WRAPPED);
    EXPECT_EQ(text(1), "b");
    EXPECT_EQ(term->curs.x, 1);
    EXPECT_EQ(term->curs.y, 1);
    EXPECT_FALSE(term->wrap_due);
}

TEST_F(GraphicChar, WithoutAutowrapTheLastColumnIsOverwritten)
{
    term->wrap = false;
    type(U"0123456789xyz");
    EXPECT_EQ(text(0), "012345678z");
    EXPECT_EQ(term->curs.x, 9);
    EXPECT_FALSE(term->wrap_due);
    EXPECT_EQ(text(1), "");
}

TEST_F(GraphicChar, InVt52ModeTheLastColumnWrapsAtOnce)
{
    term->vt52_active = true;
    type(U"0123456789");
    EXPECT_EQ(term->curs.x, 0);
    EXPECT_EQ(term->curs.y, 1);
    EXPECT_FALSE(term->wrap_due);
    EXPECT_EQ(lineAttrs(0), LINE_WRAPPED);
}

TEST_F(GraphicChar, AWideCharacterInTheLastColumnWrapsWithPadding)
{
    type(U"012345678\u4E2D");
    EXPECT_EQ(row(0), "012345678 ");
    EXPECT_TRUE(term_cells_equal(&scrlineptr(term, 0)->chars[9], &term->erase_cell));
    EXPECT_EQ(lineAttrs(0), LINE_WRAPPED | LINE_WRAPPED_PADDED);
    EXPECT_EQ(cell(1, 0).chr, 0x4E2Du);
    EXPECT_EQ(cell(1, 1).chr, UCSWIDE);
    EXPECT_EQ(term->curs.x, 2);
    EXPECT_EQ(term->curs.y, 1);

    // Two columns before the end it fits, and the row no longer ends in padding.
    move(term, 8, 1, CLIP_NONE);
    scrlineptr(term, 1)->line_attrs |= LINE_WRAPPED_PADDED;
    type(U"\u4E2D");
    EXPECT_EQ(cell(1, 8).chr, 0x4E2Du);
    EXPECT_EQ(cell(1, 9).chr, UCSWIDE);
    EXPECT_EQ(lineAttrs(1), 0);
    EXPECT_TRUE(term->wrap_due);
}

TEST_F(GraphicChar, AWideCharacterWithNowhereToGoIsShownAsReplacement)
{
    term->wrap = false;
    type(U"012345678\u4E2D");
    EXPECT_EQ(row(0), "012345678\uFFFD");
    EXPECT_EQ(lineAttrs(0), 0);
    EXPECT_EQ(text(1), "");
}

TEST_F(GraphicChar, OverwritingEitherHalfOfAWideCharacterBlanksBoth)
{
    for (int half : {0, 1}) {
        SCOPED_TRACE(half);
        make(2, 10);
        type(U"ab\u4E2Dcd");
        move(term, 2 + half, 0, CLIP_NONE);
        type(U"X");
        EXPECT_EQ(row(0), half ? "ab Xcd    " : "abX cd    ");
        EXPECT_EQ(cell(0, 2 + 1 - half).chr, CHARSET_ASCII | ' ');
    }
}

TEST_F(GraphicChar, CombiningCharactersJoinThePreviousCell)
{
    type(U"\u0301"); // at column 0: dropped
    EXPECT_EQ(term->curs.x, 0);
    EXPECT_EQ(text(0), "");

    type(U"\u4E2D\u0301e\u0302\u0303");
    EXPECT_EQ(text(0), "\u4E2D\u0301e\u0302\u0303");
    EXPECT_EQ(cell(0, 1).combining_next, 0);
    EXPECT_EQ(term->curs.x, 3);

    // With a wrap pending the cursor cell itself is the one before.
    move(term, 0, 1, CLIP_NONE);
    type(U"0123456789\u0308");
    EXPECT_TRUE(term->wrap_due);
    EXPECT_EQ(text(1), "012345678"
                       "9\u0308");
}

TEST_F(GraphicChar, InsertModeShiftsTheRestOfTheRowWithItsChains)
{
    type(U"abc\u0301def");
    move(term, 1, 0, CLIP_NONE);
    term->insert_mode = true;
    type(U"XY\u4E2D");
    EXPECT_EQ(row(0), "aXY\u4E2Dbc\u0301def");
    EXPECT_EQ(term->curs.x, 5);
}

TEST_F(GraphicChar, WrappingAtTheBottomMarginScrollsIntoTheScrollback)
{
    for (char32_t c : std::u32string(U"ABCD")) {
        type(std::u32string(10, c));
    }
    EXPECT_EQ(scrollbackCount(), 0);
    type(U"E");
    EXPECT_EQ(scrollbackCount(), 1);
    EXPECT_EQ(text(-1), "AAAAAAAAAA");
    EXPECT_EQ(text(3), "E");
    EXPECT_EQ(lineAttrs(2), LINE_WRAPPED);

    // Below a region that ends higher, the last row wraps onto itself.
    term->region_bottom = 1;
    move(term, 0, 3, CLIP_NONE);
    type(std::u32string(11, U'z'));
    EXPECT_EQ(scrollbackCount(), 1);
    EXPECT_EQ(text(3), "zzzzzzzzzz");
    EXPECT_EQ(term->curs.x, 1);
}

TEST_F(GraphicChar, PenAttributesAndColoursGoWithTheCharacter)
{
    term->pen_attrs = ATTR_DEFAULT_COLOURS | ATTR_BOLD;
    term->pen_truecolour = truecolour{optionalrgb_none, {1, 1, 2, 3}};
    type(U"a\u4E2D");
    for (int x : {0, 1, 2}) {
        EXPECT_EQ(cell(0, x).attr, ATTR_DEFAULT_COLOURS | ATTR_BOLD) << x;
        EXPECT_TRUE(truecolour_equal(cell(0, x).tc, term->pen_truecolour)) << x;
    }
}

TEST_F(GraphicChar, LineCharacterSetBytesAndLatin1AreLogged)
{
    const std::string log = sessionLogOf(term, LogType::printable, [&] {
        type(U"ab\u00E9\u4E2D\u0301");
        term_display_graphic_char(term, CHARSET_LINE_DRAWING | 'q');
        term_display_graphic_char(term, CHARSET_ASCII | 0xE9);
    });
    EXPECT_EQ(log, "ab\xE9\xE9");
}

} // namespace
