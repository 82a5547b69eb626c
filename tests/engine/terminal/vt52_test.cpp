/*
 * VT52 mode, entered by resetting DECANM: cursor movement and direct addressing, erasing,
 * inserting and deleting lines, the reverse line feed, character sets, identify, the pen
 * sequences, immediate wrapping, and leaving the mode again.
 */
#include "parser_fixture.h"

#include "conf/conf.h"

namespace {

using Vt52 = ParserTest;

const std::string VT52 = "\x1b[?2l";

TEST_F(Vt52, SequenceTable)
{
    runCases(
        {
            {"direct cursor address", VT52 + "\x1bY\"%X", {"", "", "     X"}, 2, 6, ""},
            {"address clamped to the screen", VT52 + "\x1bY\x7f\x7f", {}, 3, 9, ""},
            {"up and right",
             VT52 + "\x1bY\"\"\x1b"
                    "A\x1b"
                    "CX",
             {"", "   X"},
             1,
             4,
             ""},
            {"down and left",
             VT52 + "\x1bY  \x1b"
                    "B\x1b"
                    "CX\x1b"
                    "DY",
             {"", " Y"},
             1,
             2,
             ""},
            {"home and clear",
             VT52 + "ab\r\ncd\x1b"
                    "E",
             {},
             0,
             0,
             ""},
            {"home", VT52 + "ab\r\ncd\x1bHX", {"Xb", "cd"}, 0, 1, ""},
            {"clear to the end of the screen",
             VT52 + "ab\r\ncd\x1bY  \x1b"
                    "C\x1bJ",
             {"a"},
             0,
             1,
             ""},
            {"clear to the end of the line",
             VT52 + "abc\x1b"
                    "D\x1b"
                    "D\x1bK",
             {"a"},
             0,
             1,
             ""},
            {"clear from the start of the screen",
             VT52 + "ab\r\ncd\x1b"
                    "D\x1b"
                    "d",
             {},
             1,
             1,
             ""},
            {"clear the line", VT52 + "abc\x1bl", {}, 0, 0, ""},
            {"clear from the start of the line",
             VT52 + "abcd\x1b"
                    "D\x1b"
                    "D\x1bo",
             {"   d"},
             0,
             2,
             ""},
            {"reverse line feed on row 0 scrolls down", VT52 + "a\x1bIb", {" b", "a"}, 0, 2, ""},
            {"reverse line feed moves up", VT52 + "a\r\nb\x1bIc", {"ac", "b"}, 0, 2, ""},
            {"insert a line", VT52 + "a\r\nb\x1bY  \x1bL", {"", "a", "b"}, 0, 0, ""},
            {"delete a line", VT52 + "a\r\nb\x1bY  \x1bM", {"b"}, 0, 0, ""},
            {"identify", VT52 + "\x1bZ", {}, 0, 0, "\x1b/Z"},
            {"the last column wraps at once", VT52 + "0123456789", {"0123456789"}, 1, 0, ""},
            {"autowrap off",
             VT52 + "\x1bw"
                    "0123456789ab",
             {"012345678b"},
             0,
             9,
             ""},
            {"unknown sequence is ignored", VT52 + "\x1bxa", {"a"}, 0, 1, ""},
            {"leaving VT52 mode", VT52 + "\x1b<" + "\x1b[2Cx", {"  x"}, 0, 3, ""},
        },
        4, 10);
    runCases({{"line drawing and back",
               VT52 + "\x1b"
                      "Fq\x1bGq",
               {"{q}q"},
               0,
               2,
               ""}},
             4, 10, [](Conf *c) { conf_set_str(c, CONF_LineCodePage, "ISO-8859-1"); });
}

TEST_F(Vt52, PenSequences)
{
    feed(VT52);
    EXPECT_TRUE(term->vt52_active);
    feed("\x1b"
         "b\x03");
    EXPECT_EQ(term->pen_attrs & ATTR_FG_MASK, 3u);
    feed("\x1b"
         "c\x14");
    EXPECT_EQ((term->pen_attrs & ATTR_BG_MASK) >> ATTR_BG_SHIFT, 4u);
    feed("\x1bU\x1bS\x1bp");
    EXPECT_TRUE(term->vt52_bold_on);
    EXPECT_EQ(term->pen_attrs & (ATTR_BOLD | ATTR_UNDERLINE | ATTR_REVERSE),
              ATTR_BOLD | ATTR_UNDERLINE | ATTR_REVERSE);
    feed("\x1b"
         "b\x01");
    EXPECT_EQ(term->pen_attrs & ATTR_BOLD, 0u) << "a foreground colour ends bold";
    feed("\x1bR");
    EXPECT_EQ(term->pen_attrs, ATTR_DEFAULT_COLOURS);
    EXPECT_FALSE(term->vt52_bold_on);
    feed("\x1b"
         "f");
    EXPECT_FALSE(term->cursor_shown);
    feed("\x1b"
         "e\x1b=");
    EXPECT_TRUE(term->cursor_shown);
    EXPECT_TRUE(term->keypad_app);
    feed("\x1b<");
    EXPECT_FALSE(term->vt52_active);
}

} // namespace
