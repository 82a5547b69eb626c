/*
 * The byte parser's loop and its first states: UTF-8 decoding with its error character, C0
 * controls (also inside unfinished sequences), C1 controls in UTF-8 and in 8-bit code pages,
 * the ESC table, the answerback, the bell overload rule and output held during a drag.
 */
#include "parser_fixture.h"
#include "session_log_capture.h"

#include "conf/conf.h"
#include "terminal/update.h"
#include "terminal/selection.h"

namespace {

using ByteParser = ParserTest;

const std::string CSI = "\x1b[";

TEST_F(ByteParser, Utf8DecodingAndItsErrorCharacter)
{
    runCases(
        {
            {"two-byte character", "\xc3\xa9", {"\xc3\xa9"}, 0, 1, ""},
            {"wide character", "\xe4\xb8\xad", {"\xe4\xb8\xad"}, 0, 2, ""},
            {"broken sequence keeps the byte",
             "\xc3"
             "A",
             {"{a}A"},
             0,
             2,
             ""},
            {"ESC breaking a sequence still acts", "\xc3\x1b[Cx", {"{a} x"}, 0, 3, ""},
            {"overlong pair", "\xc0\xaf", {"{a}"}, 0, 1, ""},
            {"encoded surrogate", "\xed\xa0\x80", {"{a}"}, 0, 1, ""},
            {"above U+10FFFF", "\xf4\x90\x80\x80", {"{a}"}, 0, 1, ""},
            {"five-byte form", "\xf8\x88\x80\x80\x80", {"{a}"}, 0, 1, ""},
            {"U+FFFE", "\xef\xbf\xbe", {"{a}"}, 0, 1, ""},
            {"lone continuation byte",
             "\x80"
             "b",
             {"{a}b"},
             0,
             2,
             ""},
            {"byte-order mark is swallowed",
             "\xef\xbb\xbf"
             "A",
             {"A"},
             0,
             1,
             ""},
            {"C1 code point shows U+FFFD", "\xc2\x80", {"\xef\xbf\xbd"}, 0, 1, ""},
            {"line separator is NEL",
             "ab\xe2\x80\xa8"
             "c",
             {"ab", "c"},
             1,
             1,
             ""},
            {"raw C1 byte is malformed",
             "\x9b"
             "2C",
             {"{a}2C"},
             0,
             3,
             ""},
            {"C1 inside a CSI restarts it",
             CSI + "5\x9b"
                   "2Cx",
             {"  x"},
             0,
             3,
             ""},
        },
        4, 10);
}

TEST_F(ByteParser, ControlCharacters)
{
    runCases(
        {
            {"backspace", "ab\bc", {"ac"}, 0, 2, ""},
            {"backspace with a wrap pending only clears it", "0123456789\bX", {"012345678X"}, 0, 9, ""},
            {"backspace from column 0 goes up a wrapped row",
             "0123456789a\b\bZ",
             {"012345678Z", "a"},
             0,
             9,
             ""},
            {"tab", "a\tb", {"a       b"}, 0, 9, ""},
            {"tab stops at the last column", "a\t\tb", {"a        b"}, 0, 9, ""},
            {"line feed keeps the column", "ab\ncd", {"ab", "  cd"}, 1, 4, ""},
            {"vertical tab is a line feed",
             "ab\x0b"
             "c",
             {"ab", "  c"},
             1,
             3,
             ""},
            {"form feed clears the screen", "ab\r\ncd\x0c", {}, 0, 0, ""},
            {"carriage return", "abc\rX", {"Xbc"}, 0, 1, ""},
            {"line feed at the bottom scrolls", "1\r\n2\r\n3\r\n4\r\n5", {"2", "3", "4", "5"}, 3, 1, ""},
            {"DEL backs up and erases", "abc\x7f", {"ab"}, 0, 2, ""},
            {"NUL is ignored", std::string("a\0b", 3), {"ab"}, 0, 2, ""},
            {"CR inside a CSI acts and the CSI goes on", "abc" + CSI + "2\r;5H", {"abc"}, 1, 4, ""},
            {"answerback", "\x05", {}, 0, 0, "Morva"},
        },
        4, 10);
}

TEST_F(ByteParser, LineFeedAndCarriageReturnOptions)
{
    runCases({{"LF implies CR", "ab\ncd", {"ab", "cd"}, 1, 2, ""}}, 4, 10,
             [](Conf *c) { conf_set_bool(c, CONF_LFImpliesCR, true); });
    runCases({{"CR implies LF", "ab\rcd", {"ab", "cd"}, 1, 2, ""}}, 4, 10,
             [](Conf *c) { conf_set_bool(c, CONF_CRImpliesLF, true); });
    runCases({{"DEL without erasing", "abc\x7f", {"abc"}, 0, 2, ""}}, 4, 10,
             [](Conf *c) { conf_set_bool(c, CONF_NoDBackspace, true); });
}

TEST_F(ByteParser, AnswerbackInCaretNotation)
{
    runCases({{"^E is one byte", "\x05", {}, 0, 0, "\x05"}}, 4, 10,
             [](Conf *c) { conf_set_str(c, CONF_Answerback, "^E"); });
    runCases({{"empty answerback sends nothing", "\x05", {}, 0, 0, ""}}, 4, 10,
             [](Conf *c) { conf_set_str(c, CONF_Answerback, ""); });
}

TEST_F(ByteParser, C1ControlsInAnEightBitCodePage)
{
    auto latin1 = [](Conf *c) { conf_set_str(c, CONF_LineCodePage, "ISO-8859-1"); };
    runCases(
        {
            {"CSI",
             "\x9b"
             "2Cx",
             {"  x"},
             0,
             3,
             ""},
            {"NEL",
             "ab\x85"
             "c",
             {"ab", "c"},
             1,
             1,
             ""},
            {"0x9A is ignored",
             "a\x9a"
             "b",
             {"ab"},
             0,
             2,
             ""},
            {"printable high byte", "\xe9", {"\xc3\xa9"}, 0, 1, ""},
            {"without class VT220 a C1 byte does nothing",
             CSI + "61\"pa\x9b"
                   "2Cb",
             {"a2Cb"},
             0,
             4,
             ""},
            {"shift out and in",
             "\x1b)0"
             "a\x0eq\x0fq",
             {"a{q}q"},
             0,
             3,
             ""},
            {"line drawing in G0", "\x1b(0q\x1b(Bq", {"{q}q"}, 0, 2, ""},
            {"UK set shows a pound sign", "\x1b(A#\x1b(B#", {"{}}#"}, 0, 2, ""},
            {"ESC % G turns UTF-8 on, ESC % @ off",
             "\x1b%G\xc3\xa9\x1b%@\xe9",
             {"\xc3\xa9\xc3\xa9"},
             0,
             2,
             ""},
        },
        4, 10, latin1);
    // In a page where 0x9B is a letter it is shown, not obeyed.
    start(4, 10, [](Conf *c) { conf_set_str(c, CONF_LineCodePage, "CP437"); });
    feed("\x9b"
         "2C");
    EXPECT_EQ(shown(0), "\xc2\x9b"
                        "2C");
}

TEST_F(ByteParser, EscapeSequences)
{
    runCases(
        {
            {"save and restore the cursor",
             "ab\x1b"
             "7\r\ncd\x1b"
             "8X",
             {"abX", "cd"},
             0,
             3,
             ""},
            {"index scrolls without a carriage return",
             CSI + "4;3Hx\x1b"
                   "Dy",
             {"", "", "  x", "   y"},
             3,
             4,
             ""},
            {"next line",
             "ab\x1b"
             "Ecd",
             {"ab", "cd"},
             1,
             2,
             ""},
            {"tab stop set", CSI + "3G\x1bH\r\tx", {"  x"}, 0, 3, ""},
            {"reverse index at the top scrolls down", "a\r\x1bMb", {"b", "a"}, 0, 1, ""},
            {"identify", "\x1bZ", {}, 0, 0, "\x1b[?6c"},
            {"alignment pattern",
             "ab\x1b#8",
             {"EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE"},
             0,
             2,
             ""},
            {"two intermediates match nothing", "\x1b((0q", {"q"}, 0, 1, ""},
            {"unknown final byte is ignored",
             "\x1by"
             "a",
             {"a"},
             0,
             1,
             ""},
        },
        4, 10);
}

TEST_F(ByteParser, LineDrawingInUtf8OnlyWhenConfigured)
{
    runCases({{"ignored", "\x1b(0q", {"q"}, 0, 1, ""}}, 4, 10);
    runCases({{"UTF8linedraw", "\x1b(0q\xc3\xa9", {"{q}\xc3\xa9"}, 0, 2, ""}}, 4, 10,
             [](Conf *c) { conf_set_bool(c, CONF_UTF8linedraw, true); });
}

TEST_F(ByteParser, LineSizesAndKeypadMode)
{
    feed("\x1b#6\r\n\x1b#3\r\n\x1b#4\x1b#5");
    EXPECT_EQ(lineAttrs(0), LINE_DOUBLE_WIDTH);
    EXPECT_EQ(lineAttrs(1), LINE_DOUBLE_TOP);
    EXPECT_EQ(lineAttrs(2), LINE_NORMAL);
    feed("\x1b=");
    EXPECT_TRUE(term->keypad_app);
    feed("\x1b>");
    EXPECT_FALSE(term->keypad_app);
}

TEST_F(ByteParser, NoRemoteCharsetKeepsTheCharacterSets)
{
    start(4, 10, [](Conf *c) {
        conf_set_bool(c, CONF_NoRemoteCharset, true);
        conf_set_str(c, CONF_LineCodePage, "ISO-8859-1");
    });
    feed("\x1b(0q\x1b%G\xc3\xa9");
    EXPECT_EQ(shown(0), "q\xc3\x83\xc2\xa9");
}

TEST_F(ByteParser, BellOverload)
{
    start(4, 10, [](Conf *c) {
        conf_set_bool(c, CONF_BellOverload, true);
        conf_set_int(c, CONF_BellOverloadN, 5);
        conf_set_int(c, CONF_BellOverloadT, 2000);
        conf_set_int(c, CONF_BellOverloadS, 5000);
    });
    feed(std::string(10, '\x07'));
    EXPECT_EQ(window.bells, 4) << "silent from the fifth bell within the interval";
    now += 4999;
    feed("\x07");
    EXPECT_EQ(window.bells, 4) << "still overloaded: the last bell was just now";
    now += 5000;
    feed("\x07");
    EXPECT_EQ(window.bells, 5) << "a quiet gap ends the overload";
    EXPECT_EQ(window.last_bell_mode, 1);

    start(4, 10, [](Conf *c) { conf_set_bool(c, CONF_BellOverload, false); });
    feed(std::string(20, '\x07'));
    EXPECT_EQ(window.bells, 20);
    EXPECT_EQ(term->bell_count, 0u) << "no history is kept without the rule";
}

/* What the session log of the given type holds after the bytes are fed. */
std::string logged(Terminal *term, LogType type, const std::string &bytes)
{
    return sessionLogOf(term, type, [&] { term_data(term, bytes.data(), bytes.size()); });
}

TEST_F(ByteParser, SessionLogGetsRawBytesOrPrintableOutput)
{
    const std::string bytes = "a\x1b[2Cb\r\n\x1b]2;t\x07";
    EXPECT_EQ(logged(term, LogType::raw, bytes), bytes);
    start(4, 10);
    EXPECT_EQ(logged(term, LogType::printable, bytes), "ab\r\n");
}

TEST_F(ByteParser, VisualBell)
{
    start(4, 10, [](Conf *c) { conf_set_int(c, CONF_Beep, 2); });
    feed("\x07");
    EXPECT_EQ(window.bells, 1);
    EXPECT_EQ(window.last_bell_mode, 2);
    EXPECT_TRUE(term->visual_bell_on);
    advance(VISUAL_BELL_MS + 1);
    EXPECT_FALSE(term->visual_bell_on);
}

TEST_F(ByteParser, FullReset)
{
    start(4, 10, [](Conf *c) { conf_set_bool(c, CONF_NoRemoteResize, false); });
    feed("ab\x1b[1;31m\x1b[?1h\x1b[4h\x1b[2;3r\x1b[61\"p\x1b[50;9\"p");
    feed("\x1b"
         "c");
    EXPECT_EQ(screen(), std::vector<std::string>{});
    EXPECT_EQ(term->pen_attrs, ATTR_DEFAULT_COLOURS);
    EXPECT_FALSE(term->cursor_keys_app);
    EXPECT_FALSE(term->insert_mode);
    EXPECT_EQ(term->region_bottom, 3);
    EXPECT_EQ(term->compat_classes, 0xFE0Fu) << "the compatibility level stays";
    EXPECT_STREQ(term->da_reply, "\x1b[?9c");
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_NO);

    feed("\x1b[?3h");
    advance(UPDATE_COOLDOWN_MS + 1);
    term_size(term, 4, 132, 100);
    term_resize_request_completed(term);
    advance(1);
    feed("\x1b"
         "c");
    EXPECT_FALSE(term->columns_132);
    EXPECT_EQ(term->request_w, 80) << "132 columns go back to 80";
    EXPECT_EQ(term->win_resize_pending, WIN_RESIZE_NEED_SEND);
}

TEST_F(ByteParser, OutputIsHeldDuringASelectionDrag)
{
    term->selection_state = SELECTION_DRAGGING;
    EXPECT_EQ(feed("abc"), 3u);
    EXPECT_EQ(feed("d"), 4u) << "the held count grows with every feed";
    EXPECT_EQ(shown(0), "");

    term->selection_state = SELECTION_NONE;
    term_out(term, false);
    EXPECT_EQ(shown(0), "abcd");
    EXPECT_EQ(bufchain_size(&term->pending_input), 0u);
    EXPECT_EQ(window.unthrottled, 0u);
}

TEST_F(ByteParser, WritingIntoTheSelectionRemovesIt)
{
    term->selection_state = SELECTION_SELECTED;
    term->selstart = term_pos{0, 2};
    term->selend = term_pos{0, 5};
    feed("a");
    EXPECT_EQ(term->selection_state, SELECTION_SELECTED) << "cursor not yet inside";
    feed("b");
    EXPECT_EQ(term->selection_state, SELECTION_NONE);
}

} // namespace
