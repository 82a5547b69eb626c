/*
 * String sequences: OSC titles with their terminators (BEL, ESC \, 0x9C in 8-bit pages,
 * 0xC2 0x9C in UTF-8), what abandons a string, the 2048-byte cap, word classes from OSC W,
 * and the DCS, SOS, PM and APC strings that are read and ignored.
 */
#include "parser_fixture.h"

#include "conf/conf.h"

namespace {

using StringSequences = ParserTest;

TEST_F(StringSequences, Titles)
{
    struct Case {
        const char *name;
        std::string input;
        const char *window, *icon;
    };
    const Case cases[] = {
        {"OSC 0 sets both", "\x1b]0;both\x07", "both", "both"},
        {"OSC 2 with ESC backslash", "\x1b]2;win\x1b\\", "win", ""},
        {"OSC 1", "\x1b]1;ic\x07", "", "ic"},
        {"OSC 21", "\x1b]21;w\x07", "w", ""},
        {"2 L is the icon title", "\x1b]2L;abc\x07", "", "abc"},
        {"C1 ST in UTF-8", "\x1b]2;ab\xc2\x9c", "ab", ""},
        {"other C1 pairs are text",
         "\x1b]2;a\xc2\xa9"
         "b\x07",
         "a\xc2\xa9"
         "b",
         ""},
        {"line feed abandons it", "\x1b]2;ab\ncd\x07", "", ""},
        {"another escape sequence abandons it", "\x1b]2;ab\x1b[C\x07", "", ""},
        {"C1 ST after the number ends it unexecuted", "\x1b]2\x9c", "", ""},
        {"other OSC numbers do nothing", "\x1b]7;x\x07", "", ""},
    };
    for (const Case &c : cases)
        for (bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bytewise ? " (a byte at a time)" : ""));
            start(4, 10);
            bytewise ? feedBytewise(c.input) : void(feed(c.input));
            EXPECT_STREQ(term->window_title, c.window);
            EXPECT_STREQ(term->icon_title, c.icon);
            EXPECT_EQ(term->parser_state, TOPLEVEL);
        }
}

TEST_F(StringSequences, WhatFollowsAnEndedStringIsParsed)
{
    runCases(
        {
            {"after BEL",
             "\x1b]2;t\x07"
             "ab",
             {"ab"},
             0,
             2,
             ""},
            {"after the line feed that abandons it", "\x1b]2;ab\ncd", {"cd"}, 0, 2, ""},
            {"the escape sequence that abandons it acts", "\x1b]2;ab\x1b[Cx", {" x"}, 0, 2, ""},
            {"DCS is ignored", "\x1bPq#0;2;0;0;0\x1b\\ab", {"ab"}, 0, 2, ""},
            {"SOS, PM and APC are ignored", "\x1bXs\x1b\\\x1b^p\x1b\\\x1b_a\x1b\\x", {"x"}, 0, 1, ""},
            {"an open string waits for its end", "\x1b]2;never ended", {}, 0, 0, ""},
        },
        4, 10);
}

TEST_F(StringSequences, EightBitStringTerminator)
{
    start(4, 10, [](Conf *c) { conf_set_str(c, CONF_LineCodePage, "ISO-8859-1"); });
    feed("\x1b]2;ab\x9c"
         "c");
    EXPECT_STREQ(term->window_title, "ab");
    EXPECT_EQ(shown(0), "c");

    // Where 0x9C is a letter it is part of the title.
    start(4, 10, [](Conf *c) { conf_set_str(c, CONF_LineCodePage, "CP437"); });
    feed("\x1b]2;ab\x9c\x07");
    EXPECT_STREQ(term->window_title, "ab\x9c");
}

TEST_F(StringSequences, TitleLimitsAndRestrictions)
{
    feed("\x1b]2;" + std::string(3000, 'x') + "\x07");
    EXPECT_EQ(strlen(term->window_title), 2048u);
    EXPECT_TRUE(term->window_title_pending);
    EXPECT_EQ(term->window_title_codepage, CP_UTF8);

    start(4, 10, [](Conf *c) { conf_set_bool(c, CONF_NoRemoteWinTitle, true); });
    feed("\x1b]0;no\x07");
    EXPECT_STREQ(term->window_title, "");
    EXPECT_FALSE(term->window_title_pending);
}

TEST_F(StringSequences, ColourQuery)
{
    feed("\x1b]4;256;?\x07");
    EXPECT_EQ(replies, "\x1b]4;256;rgb:bbbb/bbbb/bbbb\x07");
    replies.clear();
    feed("\x1b]4;1;#ff0000\x07\x1b]4;262;?\x07\x1b]4;?\x07");
    EXPECT_EQ(replies, "") << "only a query of an existing colour is answered";
    EXPECT_EQ(term->live_palette[1].r, 187) << "OSC 4 sets nothing";
}

TEST_F(StringSequences, LinuxPaletteSequence)
{
    feed("\x1b]P1ff0080\x1b]PL0a0B0c");
    auto colour = [&](unsigned i) {
        const rgb c = term->live_palette[i];
        return std::vector<int>{c.r, c.g, c.b};
    };
    EXPECT_EQ(colour(1), (std::vector<int>{255, 0, 128}));
    EXPECT_EQ(colour(OSC4_COLOUR_CURSOR_BG), (std::vector<int>{10, 11, 12}));
    feed("\x1b]4;1;?\x07");
    EXPECT_EQ(replies, "\x1b]4;1;rgb:ffff/0000/8080\x07");

    feed("\x1b]PMff0000x\x1b]P2ff00g0y");
    EXPECT_EQ(shown(0), "ff0000x0y") << "a byte out of range abandons the sequence";
    EXPECT_EQ(term->live_palette[2].r, 0);

    feed("\x1b]R");
    EXPECT_EQ(term->live_palette[1].r, 187) << "OSC R drops the colours sequences set";
    EXPECT_EQ(term->parser_state, TOPLEVEL);
}

TEST_F(StringSequences, WordClassesFromOscW)
{
    const int c_class = term->word_class_table['c'];
    feed("\x1b]W5;ab\x07");
    EXPECT_EQ(term->word_class_table['a'], 5);
    EXPECT_EQ(term->word_class_table['b'], 5);
    EXPECT_EQ(term->word_class_table['c'], c_class);
}

} // namespace
