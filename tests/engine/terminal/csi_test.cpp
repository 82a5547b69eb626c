/*
 * CSI sequences: parameters (saturating, at most 32), the cursor, erase, insert, scroll and tab
 * actions, the reports with every reply byte for byte, SGR including the 256-colour and
 * truecolour forms, DECSCL, the SCO sequences and print-controller mode.
 */
#include "parser_fixture.h"

#include "conf/conf.h"

namespace {

using Csi = ParserTest;

const std::string CSI = "\x1b[";

TEST_F(Csi, CursorMovement)
{
    runCases(
        {
            {"CUU stops at the top", CSI + "4;1H" + CSI + "9Ax", {"x"}, 0, 1, ""},
            {"CUD", CSI + "2Bx", {"", "", "x"}, 2, 1, ""},
            {"CUF and CUB", CSI + "5Cx" + CSI + "3Dy", {"   y x"}, 0, 4, ""},
            {"CNL and CPL", "ab" + CSI + "2Ec" + CSI + "Fd", {"ab", "d", "c"}, 1, 1, ""},
            {"CHA", "abcdef" + CSI + "3Gx", {"abxdef"}, 0, 3, ""},
            {"HPA 0 counts as 1", "abc" + CSI + "0`x", {"xbc"}, 0, 1, ""},
            {"HPR and VPR", CSI + "2ax" + CSI + "2ey", {"  x", "", "   y"}, 2, 4, ""},
            {"CUP", CSI + "2;3Hx", {"", "  x"}, 1, 3, ""},
            {"CUP with no parameters", "ab" + CSI + "Hx", {"xb"}, 0, 1, ""},
            {"HVP clamped to the screen", CSI + "99;99fx", {"", "", "", "         x"}, 3, 9, ""},
            {"parameters saturate", CSI + "99999999999999;2Hx", {"", "", "", " x"}, 3, 2, ""},
            {"VPA", "ab" + CSI + "3dc", {"ab", "", "  c"}, 2, 3, ""},
            {"origin mode is relative to the region",
             CSI + "2;3r" + CSI + "?6h" + CSI + "9;2Hx",
             {"", "", " x"},
             2,
             2,
             ""},
            {"DECSTBM homes the cursor", "abc" + CSI + "2;3r", {"abc"}, 0, 0, ""},
            {"DECSTBM needs top above bottom", "abc" + CSI + "3;3r", {"abc"}, 0, 3, ""},
            {"SCOSC and SCORC", "ab" + CSI + "s\r\ncd" + CSI + "uX", {"abX", "cd"}, 0, 3, ""},
            {"CBT", CSI + "10G" + CSI + "Zx", {"        x"}, 0, 9, ""},
            {"CBT twice reaches column 0", CSI + "10G" + CSI + "2Zx", {"x"}, 0, 1, ""},
            {"TBC 3 clears every stop", CSI + "3g\tx", {"         x"}, 0, 9, ""},
            {"TBC 0 clears the stop at the cursor", CSI + "9G" + CSI + "0g\r\tx", {"         x"}, 0, 9, ""},
            {"unknown final byte", CSI + "5yx", {"x"}, 0, 1, ""},
            {"unknown marker", CSI + "?5Hx", {"x"}, 0, 1, ""},
        },
        4, 10);
}

/* A sequence clears only what earlier ones may have left: every parameter an earlier CSI or
 * OSC opened must read 0 again, or CUP's missing column would take the old value. */
TEST_F(Csi, ParametersEarlierSequencesLeftReadZero)
{
    const std::string osc4 = "\x1b]4;9;x\x07"; /* opens a second parameter, replies nothing */
    runCases(
        {
            {"after a longer CSI", CSI + "3;5H" + CSI + "2Hx", {"", "x"}, 1, 1, ""},
            {"after an OSC 4", CSI + "3;5H" + osc4 + CSI + "2Hx", {"", "x"}, 1, 1, ""},
            {"after 34 parameters",
             CSI + std::string(33, ';') + "7m" + CSI + "m" + CSI + "2Hx",
             {"", "x"},
             1,
             1,
             ""},
        },
        4, 10);
}

/* What the collector keeps, whole and a byte at a time: a value saturates, ';' opens
 * parameters up to the 32nd, after which digits go on into it, and only the first three record
 * whether digits were given. */
TEST_F(Csi, TheCollectorKeepsWhatTheSequenceGave)
{
    struct Case {
        const char *name;
        std::string sequence;
        std::vector<uint32_t> params;
        unsigned given;
    };
    std::string capped = CSI;
    std::vector<uint32_t> capped_params(31, 1);
    for (int i = 0; i < 31; i++)
        capped += "1;";
    capped_params.push_back(234);
    const Case cases[] = {
        {"a saturated value", CSI + "99999999999;3y", {UINT32_MAX, 3}, 0b11},
        {"empty parameters", CSI + ";;4y", {0, 0, 4}, 0b100},
        {"only the first three record", CSI + "1;;3;5y", {1, 0, 3, 5}, 0b101},
        {"digits past the 32nd go on into it", capped + "2;3;4y", capped_params, 0b111},
    };
    for (const Case &c : cases)
        for (bool bytewise : {false, true}) {
            start(4, 10);
            if (bytewise)
                feedBytewise(c.sequence);
            else
                feed(c.sequence);
            EXPECT_EQ(std::vector<uint32_t>(term->params, term->params + term->param_count), c.params)
                << c.name << (bytewise ? ", a byte at a time" : "");
            EXPECT_EQ(term->params_given, c.given) << c.name;
        }
}

TEST_F(Csi, EditingTheScreen)
{
    const std::string three = "ab\r\ncd\r\nef" + CSI + "2;2H";
    const std::string line = "abcdef" + CSI + "4G";
    runCases(
        {
            {"ED 0", three + CSI + "J", {"ab", "c"}, 1, 1, ""},
            {"ED 1", three + CSI + "1J", {"", "", "ef"}, 1, 1, ""},
            {"ED 2", three + CSI + "2J", {}, 1, 1, ""},
            {"ED 7 erases the cursor cell", three + CSI + "7J", {"ab", "c", "ef"}, 1, 1, ""},
            {"EL 0", line + CSI + "K", {"abc"}, 0, 3, ""},
            {"EL 1", line + CSI + "1K", {"    ef"}, 0, 3, ""},
            {"EL 2", line + CSI + "2K", {}, 0, 3, ""},
            {"EL 5 erases the cursor cell", line + CSI + "5K", {"abc ef"}, 0, 3, ""},
            {"ICH", "abcdef" + CSI + "2G" + CSI + "2@", {"a  bcdef"}, 0, 1, ""},
            {"DCH", "abcdef" + CSI + "2G" + CSI + "2P", {"adef"}, 0, 1, ""},
            {"ECH", "abcdef" + CSI + "2G" + CSI + "3X", {"a   ef"}, 0, 1, ""},
            {"ECH stops at the end of the line", "abcdef" + CSI + "5G" + CSI + "99X", {"abcd"}, 0, 4, ""},
            {"IL", "a\r\nb\r\nc" + CSI + "2;1H" + CSI + "L", {"a", "", "b", "c"}, 1, 0, ""},
            {"DL", "a\r\nb\r\nc" + CSI + "2;1H" + CSI + "M", {"a", "c"}, 1, 0, ""},
            {"SU", "a\r\nb\r\nc" + CSI + "S", {"b", "c"}, 2, 1, ""},
            {"SD", "a\r\nb\r\nc" + CSI + "T", {"", "a", "b", "c"}, 2, 1, ""},
            {"REP", "ab" + CSI + "3b", {"abbbb"}, 0, 5, ""},
            {"REP before anything was printed", CSI + "3b", {}, 0, 0, ""},
            {"REP 0 does nothing", "a" + CSI + "0b", {"a"}, 0, 1, ""},
            {"REP is clamped to the screen",
             "a" + CSI + "4000000000b",
             {"aaaaaaaaaa", "aaaaaaaaaa", "aaaaaaaaaa", "a"},
             3,
             1,
             ""},
        },
        4, 10);
}

TEST_F(Csi, ClearingTheScrollback)
{
    feed("1\r\n2\r\n3\r\n4\r\n5\r\n6");
    ASSERT_EQ(scrollbackCount(), 2);
    feed(CSI + "3J");
    EXPECT_EQ(scrollbackCount(), 0);
    EXPECT_EQ(screen(), (std::vector<std::string>{"3", "4", "5", "6"})) << "the screen stays";

    start(4, 10, [](Conf *c) { conf_set_bool(c, CONF_NoRemoteClearScroll, true); });
    feed("1\r\n2\r\n3\r\n4\r\n5\r\n6" + CSI + "3J");
    EXPECT_EQ(scrollbackCount(), 2);
}

TEST_F(Csi, MouseModesReachTheWindow)
{
    feed(CSI + "?1000h");
    EXPECT_TRUE(window.fake.raw_mouse);
    feed(CSI + "?1000l");
    EXPECT_FALSE(window.fake.raw_mouse);
}

TEST_F(Csi, Reports)
{
    runCases(
        {
            {"DA", CSI + "c", {}, 0, 0, "\x1b[?6c"},
            {"DA 0", CSI + "0c", {}, 0, 0, "\x1b[?6c"},
            {"DA2", CSI + ">c", {}, 0, 0, "\x1b[>0;136;0c"},
            {"DSR 5", CSI + "5n", {}, 0, 0, "\x1b[0n"},
            {"DSR 6", CSI + "2;3H" + CSI + "6n", {}, 1, 2, "\x1b[2;3R"},
            {"DSR 6 is absolute in origin mode",
             CSI + "2;4r" + CSI + "?6h" + CSI + "1;1H" + CSI + "6n",
             {},
             1,
             0,
             "\x1b[2;1R"},
            {"DECREQTPARM 0", CSI + "x", {}, 0, 0, "\x1b[2;1;1;112;112;1;0x"},
            {"DECREQTPARM 1", CSI + "1x", {}, 0, 0, "\x1b[3;1;1;112;112;1;0x"},
            {"DECREQTPARM 2", CSI + "2x", {}, 0, 0, ""},
            {"CSI 18 t", CSI + "18t", {}, 0, 0, "\x1b[8;4;10t"},
            {"CSI 11 t", CSI + "11t", {}, 0, 0, "\x1b[1t"},
            {"DECSCL 50 sets the DA reply", CSI + "50;1;2\"p" + CSI + "c", {}, 0, 0, "\x1b[?1;2c"},
            {"DECID follows DECSCL 50", CSI + "50;64\"p\x1bZ", {}, 0, 0, "\x1b[?64c"},
        },
        4, 10);
}

TEST_F(Csi, CompatibilityLevels)
{
    struct Case {
        const char *level;
        unsigned from, to;
    };
    const Case cases[] = {
        {"0", 0x1235, COMPAT_LEVEL_ALL},
        {"41", 0x1235, COMPAT_LEVEL_ALL},
        {"40", 0x7FFF, 0x01FF},
        {"42", COMPAT_LEVEL_ALL, COMPAT_LEVEL_SCOANSI},
        {"61", COMPAT_LEVEL_ALL, 0xFE0F},
        {"62", COMPAT_LEVEL_ALL, 0xFE1F},
        {"63", COMPAT_LEVEL_SCOANSI, 0x11FF},
        {"69", 0x2001, 0x21FF},
        {"70", 0x1235, 0x1235},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        term->compat_classes = c.from;
        feed(CSI + c.level + "\"p");
        EXPECT_EQ(term->compat_classes, c.to);
    }

    // Sequences of a class not in force are ignored; ESC itself needs ANSIMIN.
    feed(CSI + "42\"p" + CSI + "2;2Hx" + CSI + "c\x1b[?25l");
    EXPECT_EQ(shown(1), " x");
    EXPECT_EQ(replies, "");
    EXPECT_TRUE(term->cursor_shown);
}

TEST_F(Csi, Sgr)
{
    auto fg = [](uint32_t c) { return (ATTR_DEFAULT_COLOURS & ~ATTR_FG_MASK) | c; };
    auto bg = [](uint32_t c) { return (ATTR_DEFAULT_COLOURS & ~ATTR_BG_MASK) | c << ATTR_BG_SHIFT; };
    const optionalrgb none = optionalrgb_none;
    struct Case {
        const char *input;
        uint32_t attrs;
        optionalrgb fg, bg;
    };
    const Case cases[] = {
        {"1", ATTR_DEFAULT_COLOURS | ATTR_BOLD, none, none},
        {"1;4;5;7;9",
         ATTR_DEFAULT_COLOURS | ATTR_BOLD | ATTR_UNDERLINE | ATTR_BLINK | ATTR_REVERSE | ATTR_STRIKETHROUGH,
         none, none},
        {"2", ATTR_DEFAULT_COLOURS | ATTR_DIM, none, none},
        {"21", ATTR_DEFAULT_COLOURS | ATTR_UNDERLINE, none, none},
        {"1;2;22", ATTR_DEFAULT_COLOURS, none, none},
        {"4;5;7;9;24;25;27;29", ATTR_DEFAULT_COLOURS, none, none},
        {"1;0", ATTR_DEFAULT_COLOURS, none, none},
        {"1;", ATTR_DEFAULT_COLOURS, none, none},
        {"31", fg(1), none, none},
        {"97", fg(15), none, none},
        {"42", bg(2), none, none},
        {"103", bg(11), none, none},
        {"31;42;39;49", ATTR_DEFAULT_COLOURS, none, none},
        {"38;5;300", fg(44), none, none},
        {"48;5;17", bg(17), none, none},
        {"38;2;10;20;30", ATTR_DEFAULT_COLOURS, {1, 10, 20, 30}, none},
        {"48;2;1;2;300", ATTR_DEFAULT_COLOURS, none, {1, 1, 2, 0}},
        {"38;2;10;20", ATTR_DEFAULT_COLOURS, none, none},
        {"48;5", ATTR_DEFAULT_COLOURS, none, none},
        {"38;1", ATTR_DEFAULT_COLOURS | ATTR_BOLD, none, none},
        {"38;5;1;2;3;4;5", fg(1) | ATTR_DIM | ATTR_UNDERLINE | ATTR_BLINK, none, none},
        {"38;5;100;2;1;4;7", fg(100) | ATTR_DIM | ATTR_BOLD | ATTR_UNDERLINE | ATTR_REVERSE, none, none},
        {"38;2;1;2;3;1", ATTR_DEFAULT_COLOURS | ATTR_BOLD, {1, 1, 2, 3}, none},
        {"38;2;1;2;3;31", fg(1), none, none},
        {"1:2", ATTR_DEFAULT_COLOURS, none, none},
        {"?1", ATTR_DEFAULT_COLOURS, none, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        start(4, 10);
        feed(CSI + c.input + "m");
        EXPECT_EQ(term->pen_attrs, c.attrs);
        EXPECT_TRUE(optionalrgb_equal(term->pen_truecolour.fg, c.fg));
        EXPECT_TRUE(optionalrgb_equal(term->pen_truecolour.bg, c.bg));
    }
}

// Renditions whose class is not in force change nothing; those of the next class along still
// act. The pen is set first with every class in force.
TEST_F(Csi, SgrFollowsTheClassesInForce)
{
    const uint32_t all = COMPAT_LEVEL_ALL, set = ATTR_BOLD | ATTR_UNDERLINE | ATTR_BLINK | ATTR_REVERSE;
    struct Case {
        unsigned classes;
        const char *preset, *input;
        uint32_t attrs;
        bool text_blinks;
    };
    const Case cases[] = {
        {all & ~COMPAT_VT100AVO, "", "1;4;5;21;7", ATTR_REVERSE, true},
        {all, "", "1;4;5", ATTR_BOLD | ATTR_UNDERLINE | ATTR_BLINK, true},
        {all & ~COMPAT_OTHER, "", "2;21", 0, true},
        {all, "", "2;21", ATTR_DIM | ATTR_UNDERLINE, true},
        {all & ~COMPAT_OTHER, "1;4;5;7", "22;24;25;27", 0, true},
        {all & ~COMPAT_VT220, "1;4;5;7", "22;24;25;27", 0, true},
        {all & ~(COMPAT_OTHER | COMPAT_VT220), "1;4;5;7", "22;24;25;27", set, true},
        {all & ~COMPAT_SCOANSI, "", "6", 0, true},
        {all, "", "6", ATTR_BLINK, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input) + " from " + c.preset);
        start(4, 10);
        term->text_blinks = true;
        feed(CSI + c.preset + "m");
        term->compat_classes = c.classes;
        feed(CSI + c.input + "m");
        EXPECT_EQ(term->pen_attrs, ATTR_DEFAULT_COLOURS | c.attrs);
        EXPECT_EQ(term->text_blinks, c.text_blinks);
    }
}

// One rendition on a bold, underlined pen with both colours and both truecolours set: a basic
// colour replaces only its own colour and truecolour, a reset or empty sequence clears all, and
// what is next to those ranges acts as in a longer sequence. The erase cell follows each.
TEST_F(Csi, ALoneRenditionChangesOnlyWhatItNames)
{
    const uint32_t set = ATTR_BOLD | ATTR_UNDERLINE;
    const optionalrgb red = {1, 200, 0, 0}, blue = {1, 0, 0, 200}, none = optionalrgb_none;
    auto colours = [](uint32_t fg, uint32_t bg) { return fg << ATTR_FG_SHIFT | bg << ATTR_BG_SHIFT; };
    const uint32_t fg_default = COLOUR_DEFAULT_FG, bg_default = COLOUR_DEFAULT_BG;
    struct Case {
        const char *input;
        uint32_t attrs;
        optionalrgb fg, bg;
    };
    const Case cases[] = {
        {"30", set | colours(0, 5), none, blue},          {"37", set | colours(7, 5), none, blue},
        {"40", set | colours(3, 0), red, none},           {"47", set | colours(3, 7), red, none},
        {"0", ATTR_DEFAULT_COLOURS, none, none},          {"", ATTR_DEFAULT_COLOURS, none, none},
        {"39", set | colours(fg_default, 5), none, blue}, {"49", set | colours(3, bg_default), red, none},
        {"29", set | colours(3, 5), red, blue},           {"38", set | colours(3, 5), red, blue},
        {"48", set | colours(3, 5), red, blue},           {"22", ATTR_UNDERLINE | colours(3, 5), red, blue},
        {"90", set | colours(8, 5), none, blue},          {"4294967295", set | colours(3, 5), red, blue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        start(4, 10);
        term->bce_enabled = true;
        feed(CSI + "1;4;33;45m");
        term->pen_truecolour = {red, blue};
        feed(CSI + c.input + "m");
        EXPECT_EQ(term->pen_attrs, c.attrs);
        EXPECT_TRUE(optionalrgb_equal(term->pen_truecolour.fg, c.fg));
        EXPECT_TRUE(optionalrgb_equal(term->pen_truecolour.bg, c.bg));
        EXPECT_EQ(term->erase_cell.attr & ATTR_COLOURS, c.attrs & ATTR_COLOURS);
        EXPECT_TRUE(optionalrgb_equal(term->erase_cell.tc.bg, c.bg));
    }
}

TEST_F(Csi, SgrColoursTheEraseCell)
{
    feed(CSI + "44m" + CSI + "K");
    EXPECT_EQ((cell(0, 0).attr & ATTR_BG_MASK) >> ATTR_BG_SHIFT, 4u);
    feed(CSI + "m" + CSI + "K");
    EXPECT_EQ(cell(0, 0).attr, uint64_t(ATTR_DEFAULT_COLOURS));
}

TEST_F(Csi, ScoSequences)
{
    feed(CSI + "=1F" + CSI + "=4G");
    EXPECT_EQ(term->pen_attrs & ATTR_FG_MASK, 4u) << "SCO colour 1 is ANSI colour 4";
    EXPECT_EQ((term->pen_attrs & ATTR_BG_MASK) >> ATTR_BG_SHIFT, 1u);
    feed(CSI + "m");
    EXPECT_EQ(term->pen_attrs & ATTR_FG_MASK, 4u) << "SCO colours become the reset colours";
    feed(CSI + "=1L");
    EXPECT_FALSE(term->bce_enabled);
    feed(CSI + "=0c");
    EXPECT_FALSE(term->cursor_shown);
    feed(CSI + "=2c");
    EXPECT_TRUE(term->cursor_shown);
    EXPECT_TRUE(term->block_cursor);
    feed(CSI + "=3;2C");
    EXPECT_FALSE(term->cursor_shown);
    feed(CSI + "=1D");
    EXPECT_TRUE(term->pen_attrs & ATTR_BLINK);
    EXPECT_FALSE(term->text_blinks);
    feed(CSI + "=1E");
    EXPECT_TRUE(term->text_blinks);

    start(4, 10, [](Conf *c) { conf_set_str(c, CONF_LineCodePage, "ISO-8859-1"); });
    feed(CSI + "11m");
    EXPECT_EQ(term->sco_charset_mode, SCO_CHARSET_ON);
    feed("A\x1b[10m");
    EXPECT_EQ(cell(0, 0).chr, CHARSET_SCO | 'A');
    EXPECT_EQ(term->sco_charset_mode, SCO_CHARSET_OFF);
}

TEST_F(Csi, PrintControllerMode)
{
    auto printer = [](Conf *c) { conf_set_str(c, CONF_Printer, "lp"); };
    runCases(
        {
            {"print only: nothing is shown until the end", CSI + "5iabc" + CSI + "4ixyz", {"xyz"}, 0, 3, ""},
            {"C1 form of the end",
             CSI + "5iabc\x9b"
                   "4ixyz",
             {"xyz"},
             0,
             3,
             ""},
            {"print and display", CSI + "?5iab" + CSI + "4icd", {"abcd"}, 0, 4, ""},
        },
        4, 10, printer);
    EXPECT_FALSE(term->printing);
    runCases({{"no printer configured", CSI + "5iab", {"ab"}, 0, 2, ""}}, 4, 10);
}

} // namespace
