/*
 * Staging options by name: every name with its range and its value on a new terminal, the
 * texts, colours and word classes, and refusals that leave the configuration alone.
 */
#include "bridge_fixture.h"

#include "conf/conf.h"

#include <string>

namespace {

struct OptionCase {
    const char *name;
    ConfKey key;
    int min, max, fresh;
};

/* The accepted range and the new terminal's value of each of the 53 options. */
const OptionCase option_cases[] = {
    {"wrap_mode", CONF_AutoWrapMode, 0, 1, 1},
    {"dec_om", CONF_DECOriginMode, 0, 1, 0},
    {"lfhascr", CONF_LFImpliesCR, 0, 1, 0},
    {"crhaslf", CONF_CRImpliesLF, 0, 1, 0},
    {"bce", CONF_BCE, 0, 1, 1},
    {"blinktext", CONF_BlinkText, 0, 1, 0},
    {"bksp_is_delete", CONF_BackspaceIsDelete, 0, 1, 1},
    {"rxvt_homeend", CONF_RXVTHomeEnd, 0, 1, 0},
    {"app_cursor", CONF_ApplicationCursorKeys, 0, 1, 0},
    {"bellovl", CONF_BellOverload, 0, 1, 1},
    {"app_keypad", CONF_ApplicationKeypad, 0, 1, 0},
    {"nethack_keypad", CONF_NetHackKeypad, 0, 1, 0},
    {"no_applic_k", CONF_NoApplicationKeys, 0, 1, 0},
    {"no_applic_c", CONF_NoApplicationCursors, 0, 1, 0},
    {"no_mouse_rep", CONF_NoMouseReporting, 0, 1, 0},
    {"no_alt_screen", CONF_NoAltScreen, 0, 1, 0},
    {"no_remote_wintitle", CONF_NoRemoteWinTitle, 0, 1, 0},
    {"no_remote_resize", CONF_NoRemoteResize, 0, 1, 1},
    {"no_remote_clearscroll", CONF_NoRemoteClearScroll, 0, 1, 0},
    {"no_dbackspace", CONF_NoDBackspace, 0, 1, 0},
    {"no_remote_charset", CONF_NoRemoteCharset, 0, 1, 0},
    {"no_arabicshaping", CONF_DisableArabicShaping, 0, 1, 0},
    {"no_bidi", CONF_DisableBidi, 0, 1, 0},
    {"no_bracketed_paste", CONF_DisableBracketedPaste, 0, 1, 0},
    {"scrollbar", CONF_ScrollBar, 0, 1, 1},
    {"scroll_on_key", CONF_ScrollOnKey, 0, 1, 0},
    {"scroll_on_disp", CONF_ScrollOnDisp, 0, 1, 1},
    {"erase_to_scrollback", CONF_EraseToScrollback, 0, 1, 1},
    {"blink_cur", CONF_BlinkCur, 0, 1, 0},
    {"ansi_colour", CONF_ANSIColour, 0, 1, 1},
    {"xterm_256_colour", CONF_Xterm256Colour, 0, 1, 1},
    {"true_colour", CONF_TrueColour, 0, 1, 1},
    {"cjk_ambig_wide", CONF_CJKAmbigWide, 0, 1, 0},
    {"utf8linedraw", CONF_UTF8linedraw, 0, 1, 1},
    {"rawcnp", CONF_RawCNP, 0, 1, 0},
    {"rect_select", CONF_RectSelect, 0, 1, 0},
    {"mouse_override", CONF_MouseOverride, 0, 1, 1},
    {"mouseautocopy", CONF_MouseAutocopy, 0, 1, 0},
    {"paste_controls", CONF_PasteControls, 0, 1, 0},
    {"localecho", CONF_LocalEcho, 0, 2, 2},
    {"localedit", CONF_LocalEdit, 0, 2, 2},
    {"funky_type", CONF_LinuxFunctionKeys, 0, 6, 6},
    {"sharrow_type", CONF_ShiftedArrowKeys, 0, 1, 1},
    {"beep", CONF_Beep, 0, 2, 1},
    {"bellovl_n", CONF_BellOverloadN, 1, 100, 5},
    {"bellovl_t", CONF_BellOverloadT, 100, 60000, 2000},
    {"bellovl_s", CONF_BellOverloadS, 100, 60000, 5000},
    {"savelines", CONF_ScrollbackLines, 0, 100000, 10000},
    {"cursor_type", CONF_CurType, 0, 2, 0},
    {"bold_style", CONF_BoldAsColour, 1, 3, 2},
    {"vtmode", CONF_FontVTMode, 3, 4, 4},
    {"remote_qtitle_action", CONF_RemoteQTitleAction, 0, 2, 1},
    {"mouse_is_xterm", CONF_MouseIsXterm, 0, 2, 2},
};
static_assert(std::size(option_cases) == 53);

using Options = BridgeHandle;

int staged(Conf *conf, ConfKey key)
{
    return conf_key_info[key].value_type == CONF_TYPE_BOOL ? conf_get_bool(conf, key)
                                                           : conf_get_int(conf, key);
}

TEST_F(Options, EveryNameHasItsRangeAndItsNewTerminalValue)
{
    for (const OptionCase &c : option_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(staged(t->conf, c.key), c.fresh);
        EXPECT_EQ(kx_terminal_set_option(t, c.name, c.max + 1), 0);
        EXPECT_EQ(kx_terminal_set_option(t, c.name, -1), 0);
        if (c.min > 0) {
            EXPECT_EQ(kx_terminal_set_option(t, c.name, c.min - 1), 0);
        }
        EXPECT_EQ(staged(t->conf, c.key), c.fresh); /* refusals change nothing */
        EXPECT_EQ(kx_terminal_set_option(t, c.name, c.min), 1);
        EXPECT_EQ(staged(t->conf, c.key), c.min);
        EXPECT_EQ(kx_terminal_set_option(t, c.name, c.max), 1);
        EXPECT_EQ(staged(t->conf, c.key), c.max);
    }
}

TEST_F(Options, NamesMatchExactly)
{
    for (const char *name : {"Wrap_mode", "WRAP_MODE", "wrap_mode ", "wrap", "", "answerback"})
        EXPECT_EQ(kx_terminal_set_option(t, name, 0), 0) << name;
    EXPECT_EQ(kx_terminal_set_option(t, "savelines", INT32_MIN), 0);
    EXPECT_EQ(conf_get_bool(t->conf, CONF_AutoWrapMode), true);
}

TEST_F(Options, TextsAndTheirLimits)
{
    EXPECT_EQ(kx_terminal_set_string(t, "answerback", std::string(1024, 'a').c_str()), 1);
    EXPECT_EQ(kx_terminal_set_string(t, "answerback", std::string(1025, 'b').c_str()), 0);
    EXPECT_EQ(std::string(conf_get_str(t->conf, CONF_Answerback)), std::string(1024, 'a'));
    EXPECT_EQ(kx_terminal_set_string(t, "wintitle", std::string(800, 'w').c_str()), 1);
    EXPECT_EQ(kx_terminal_set_string(t, "wintitle", std::string(801, 'w').c_str()), 0);
    EXPECT_EQ(kx_terminal_set_string(t, "wintitle", ""), 1);
    EXPECT_STREQ(conf_get_str(t->conf, CONF_WinTitle), "");
    EXPECT_EQ(kx_terminal_set_string(t, "WinTitle", "x"), 0);
    EXPECT_EQ(kx_terminal_set_string(t, "savelines", "1"), 0);
}

TEST_F(Options, LineCodePageMustBeAListedName)
{
    EXPECT_STREQ(conf_get_str(t->conf, CONF_LineCodePage), "UTF-8");
    EXPECT_EQ(kx_terminal_set_string(t, "line_codepage", "ISO-8859-1"), 1);
    EXPECT_STREQ(conf_get_str(t->conf, CONF_LineCodePage), "ISO-8859-1");
    for (const char *bad : {"utf-8", "UTF8", "", "Use font encoding", "iso-8859-1", "ISO-8859-1 "})
        EXPECT_EQ(kx_terminal_set_string(t, "line_codepage", bad), 0) << bad;
    EXPECT_EQ(kx_terminal_set_string(t, "line_codepage", "UTF-8"), 1);

    /* every listed name is accepted; the list ends with null and never offers the font entry */
    int n = 0;
    while (const char *name = kx_terminal_encoding_name(n)) {
        EXPECT_EQ(kx_terminal_set_string(t, "line_codepage", name), 1) << name;
        n++;
    }
    EXPECT_GT(n, 40);
    EXPECT_EQ(kx_terminal_encoding_name(n + 1), nullptr);
    EXPECT_EQ(kx_terminal_encoding_name(-1), nullptr);
    EXPECT_EQ(kx_terminal_encoding_name(INT32_MAX), nullptr);
}

TEST_F(Options, ColoursAndWordClasses)
{
    EXPECT_EQ(kx_terminal_set_colour(t, 21, 0x123456), 1);
    EXPECT_EQ(conf_get_int_int(t->conf, CONF_Colour, 63), 0x12);
    EXPECT_EQ(conf_get_int_int(t->conf, CONF_Colour, 64), 0x34);
    EXPECT_EQ(conf_get_int_int(t->conf, CONF_Colour, 65), 0x56);
    EXPECT_EQ(kx_terminal_set_colour(t, 0, 0xFFFFFF), 1);
    EXPECT_EQ(kx_terminal_set_colour(t, 22, 0), 0);
    EXPECT_EQ(kx_terminal_set_colour(t, -1, 0), 0);
    EXPECT_EQ(kx_terminal_set_colour(t, 3, 0x1000000), 0);

    EXPECT_EQ(kx_terminal_word_class(t, 'A'), 2);
    EXPECT_EQ(kx_terminal_set_word_class(t, 'A', 255), 1);
    EXPECT_EQ(kx_terminal_word_class(t, 'A'), 255);
    EXPECT_EQ(kx_terminal_set_word_class(t, 'A', 256), 0);
    EXPECT_EQ(kx_terminal_set_word_class(t, 128, 1), 0);
    EXPECT_EQ(kx_terminal_set_word_class(t, -1, 1), 0);
    EXPECT_EQ(kx_terminal_set_word_class(t, 0, -1), 0);
    EXPECT_EQ(kx_terminal_word_class(t, 128), -1);
    EXPECT_EQ(kx_terminal_word_class(t, -1), -1);
    EXPECT_EQ(kx_terminal_word_class(t, 127), conf_get_int_int(t->conf, CONF_Wordness, 127));
}

} // namespace
