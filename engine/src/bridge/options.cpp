/*
 * Staging options into a handle's configuration by name: the 53 boolean and integer options
 * with their accepted ranges, three texts, the 22 configured colours and the word classes.
 * Nothing here reaches the emulator; kx_terminal_apply_options (bridge/apply.cpp) does.
 */
#include "bridge/kx_terminal.h"

#include "conf/conf.h"

#include <cstring>
#include <iterator>

namespace {

struct OptionRow {
    const char *name;
    ConfKey key;
    unsigned min, max; /* booleans: 0-1 */
};

constexpr OptionRow option_table[] = {
    {"wrap_mode", CONF_AutoWrapMode, 0, 1},
    {"dec_om", CONF_DECOriginMode, 0, 1},
    {"lfhascr", CONF_LFImpliesCR, 0, 1},
    {"crhaslf", CONF_CRImpliesLF, 0, 1},
    {"bce", CONF_BCE, 0, 1},
    {"blinktext", CONF_BlinkText, 0, 1},
    {"bksp_is_delete", CONF_BackspaceIsDelete, 0, 1},
    {"rxvt_homeend", CONF_RXVTHomeEnd, 0, 1},
    {"app_cursor", CONF_ApplicationCursorKeys, 0, 1},
    {"bellovl", CONF_BellOverload, 0, 1},
    {"app_keypad", CONF_ApplicationKeypad, 0, 1},
    {"nethack_keypad", CONF_NetHackKeypad, 0, 1},
    {"no_applic_k", CONF_NoApplicationKeys, 0, 1},
    {"no_applic_c", CONF_NoApplicationCursors, 0, 1},
    {"no_mouse_rep", CONF_NoMouseReporting, 0, 1},
    {"no_alt_screen", CONF_NoAltScreen, 0, 1},
    {"no_remote_wintitle", CONF_NoRemoteWinTitle, 0, 1},
    {"no_remote_resize", CONF_NoRemoteResize, 0, 1},
    {"no_remote_clearscroll", CONF_NoRemoteClearScroll, 0, 1},
    {"no_dbackspace", CONF_NoDBackspace, 0, 1},
    {"no_remote_charset", CONF_NoRemoteCharset, 0, 1},
    {"no_arabicshaping", CONF_DisableArabicShaping, 0, 1},
    {"no_bidi", CONF_DisableBidi, 0, 1},
    {"no_bracketed_paste", CONF_DisableBracketedPaste, 0, 1},
    {"scrollbar", CONF_ScrollBar, 0, 1},
    {"scroll_on_key", CONF_ScrollOnKey, 0, 1},
    {"scroll_on_disp", CONF_ScrollOnDisp, 0, 1},
    {"erase_to_scrollback", CONF_EraseToScrollback, 0, 1},
    {"blink_cur", CONF_BlinkCur, 0, 1},
    {"ansi_colour", CONF_ANSIColour, 0, 1},
    {"xterm_256_colour", CONF_Xterm256Colour, 0, 1},
    {"true_colour", CONF_TrueColour, 0, 1},
    {"cjk_ambig_wide", CONF_CJKAmbigWide, 0, 1},
    {"utf8linedraw", CONF_UTF8linedraw, 0, 1},
    {"rawcnp", CONF_RawCNP, 0, 1},
    {"rect_select", CONF_RectSelect, 0, 1},
    {"mouse_override", CONF_MouseOverride, 0, 1},
    {"mouseautocopy", CONF_MouseAutocopy, 0, 1},
    {"paste_controls", CONF_PasteControls, 0, 1},
    {"localecho", CONF_LocalEcho, 0, 2},
    {"localedit", CONF_LocalEdit, 0, 2},
    {"funky_type", CONF_LinuxFunctionKeys, 0, 6},
    {"sharrow_type", CONF_ShiftedArrowKeys, 0, 1},
    {"beep", CONF_Beep, 0, 2},
    {"bellovl_n", CONF_BellOverloadN, 1, 100},
    {"bellovl_t", CONF_BellOverloadT, 100, 60000},
    {"bellovl_s", CONF_BellOverloadS, 100, 60000},
    {"savelines", CONF_ScrollbackLines, 0, 100000},
    {"cursor_type", CONF_CurType, 0, 2},
    {"bold_style", CONF_BoldAsColour, 1, 3},
    {"vtmode", CONF_FontVTMode, 3, 4},
    {"remote_qtitle_action", CONF_RemoteQTitleAction, 0, 2},
    {"mouse_is_xterm", CONF_MouseIsXterm, 0, 2},
};
static_assert(std::size(option_table) == 53);

struct TextRow {
    const char *name;
    ConfKey key;
    size_t max_len; /* 0: must be a line code-page name */
};

constexpr TextRow text_table[] = {
    {"line_codepage", CONF_LineCodePage, 0},
    {"answerback", CONF_Answerback, 1024},
    {"wintitle", CONF_WinTitle, 800},
};

constexpr unsigned N_CONF_COLOURS = 22, MAX_RGB = 0xFFFFFF;
constexpr unsigned N_WORD_CLASS_CHARS = 128, N_WORD_CLASSES = 256;

template <typename Row, size_t N> const Row *find_row(const Row (&table)[N], const char *name)
{
    for (const Row &row : table) {
        if (!strcmp(row.name, name))
            return &row;
    }
    return nullptr;
}

bool is_line_codepage_name(const char *text)
{
    for (int i = 0;; i++) {
        const char *name = kx_terminal_encoding_name(i);
        if (!name)
            return false;
        if (!strcmp(name, text))
            return true;
    }
}

} // namespace

int kx_terminal_set_option(kx_terminal *t, const char *name, int value)
{
    const OptionRow *row = find_row(option_table, name);
    unsigned v = unsigned(value);
    if (!row || v < row->min || v > row->max)
        return 0;
    if (conf_key_info[row->key].value_type == CONF_TYPE_BOOL)
        conf_set_bool(t->conf, row->key, v != 0);
    else
        conf_set_int(t->conf, row->key, value);
    return 1;
}

int kx_terminal_set_string(kx_terminal *t, const char *name, const char *text)
{
    const TextRow *row = find_row(text_table, name);
    if (!row)
        return 0;
    if (row->max_len ? strlen(text) > row->max_len : !is_line_codepage_name(text))
        return 0;
    conf_set_str(t->conf, row->key, text);
    return 1;
}

const char *kx_terminal_encoding_name(int index)
{
    const char *name = cp_enumerate(index);
    /* the entry after the code pages names no character set */
    if (!name || decode_codepage(name) == CP_FONT)
        return nullptr;
    return name;
}

int kx_terminal_set_word_class(kx_terminal *t, int character, int word_class)
{
    if (unsigned(character) >= N_WORD_CLASS_CHARS || unsigned(word_class) >= N_WORD_CLASSES)
        return 0;
    conf_set_int_int(t->conf, CONF_Wordness, character, word_class);
    return 1;
}

int kx_terminal_word_class(kx_terminal *t, int character)
{
    if (unsigned(character) >= N_WORD_CLASS_CHARS)
        return -1;
    return conf_get_int_int(t->conf, CONF_Wordness, character);
}

int kx_terminal_set_colour(kx_terminal *t, int index, uint32_t value)
{
    if (unsigned(index) >= N_CONF_COLOURS || value > MAX_RGB)
        return 0;
    const int channels[3] = {int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF)};
    for (int c = 0; c < 3; c++)
        conf_set_int_int(t->conf, CONF_Colour, 3 * index + c, channels[c]);
    return 1;
}
