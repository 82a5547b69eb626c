/*
 * WindowsSessionMapping: the fixed tables that carry a Windows session's terminal settings over
 * to the engine options of terminal_option_names.h: boolean and integer setting names, the
 * Windows defaults that differ from ours, and the Windows names of remote character sets. The
 * session conversion walks them; the import derives its session-scoped dword names from them.
 */
#pragma once

#include "kit/records/terminal_option_names.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace kit::WindowsSessionMapping {

template <typename T>
using Named = std::pair<std::string_view, T>;

// Windows name to the boolean engine option it sets.
inline constexpr std::array<Named<TerminalFlag>, 39> flags{{
    {"AutoWrapMode", TerminalFlag::wrap_mode},
    {"DECOriginMode", TerminalFlag::dec_om},
    {"LFImpliesCR", TerminalFlag::lfhascr},
    {"CRImpliesLF", TerminalFlag::crhaslf},
    {"BCE", TerminalFlag::bce},
    {"BlinkText", TerminalFlag::blinktext},
    {"BackspaceIsDelete", TerminalFlag::bksp_is_delete},
    {"RXVTHomeEnd", TerminalFlag::rxvt_homeend},
    {"ApplicationCursorKeys", TerminalFlag::app_cursor},
    {"ApplicationKeypad", TerminalFlag::app_keypad},
    {"NetHackKeypad", TerminalFlag::nethack_keypad},
    {"NoApplicationKeys", TerminalFlag::no_applic_k},
    {"BellOverload", TerminalFlag::bellovl},
    {"NoApplicationCursors", TerminalFlag::no_applic_c},
    {"NoMouseReporting", TerminalFlag::no_mouse_rep},
    {"NoRemoteResize", TerminalFlag::no_remote_resize},
    {"NoAltScreen", TerminalFlag::no_alt_screen},
    {"NoRemoteWinTitle", TerminalFlag::no_remote_wintitle},
    {"MouseOverride", TerminalFlag::mouse_override},
    {"PasteControls", TerminalFlag::paste_controls},
    {"NoRemoteClearScroll", TerminalFlag::no_remote_clearscroll},
    {"NoDBackspace", TerminalFlag::no_dbackspace},
    {"NoRemoteCharset", TerminalFlag::no_remote_charset},
    {"DisableArabicShaping", TerminalFlag::no_arabicshaping},
    {"DisableBidi", TerminalFlag::no_bidi},
    {"DisableBracketedPaste", TerminalFlag::no_bracketed_paste},
    {"ScrollBar", TerminalFlag::scrollbar},
    {"ScrollOnKey", TerminalFlag::scroll_on_key},
    {"ScrollOnDisp", TerminalFlag::scroll_on_disp},
    {"EraseToScrollback", TerminalFlag::erase_to_scrollback},
    {"BlinkCur", TerminalFlag::blink_cur},
    {"ANSIColour", TerminalFlag::ansi_colour},
    {"Xterm256Colour", TerminalFlag::xterm_256_colour},
    {"TrueColour", TerminalFlag::true_colour},
    {"CJKAmbigWide", TerminalFlag::cjk_ambig_wide},
    {"UTF8linedraw", TerminalFlag::utf8linedraw},
    {"RawCNP", TerminalFlag::rawcnp},
    {"RectSelect", TerminalFlag::rect_select},
    {"MouseAutocopy", TerminalFlag::mouseautocopy},
}};

// How a Windows number differs from the engine option before the option's range applies.
enum class ValueRule {
    plain,
    plusOne, // BoldAsColour 0-2 is bold_style 1-3
    fontModes, // FontVTMode 0-2 are font-dependent modes, imported as 4 with a notice
    windowsSounds, // Beep 3 and 4 are Windows-only sounds: a notice, and the option stays unset
};

struct ValueEntry {
    std::string_view windowsName;
    TerminalValue option;
    ValueRule rule = ValueRule::plain;
};

// Windows name to the integer engine option it sets; the range is the option's validRange.
inline constexpr std::array<ValueEntry, 14> values{{
    {"LocalEcho", TerminalValue::localecho},
    {"LocalEdit", TerminalValue::localedit},
    {"MouseIsXterm", TerminalValue::mouse_is_xterm},
    {"LinuxFunctionKeys", TerminalValue::funky_type},
    {"ShiftedArrowKeys", TerminalValue::sharrow_type},
    {"Beep", TerminalValue::beep, ValueRule::windowsSounds},
    {"BellOverloadN", TerminalValue::bellovl_n},
    {"BellOverloadT", TerminalValue::bellovl_t},
    {"BellOverloadS", TerminalValue::bellovl_s},
    {"ScrollbackLines", TerminalValue::savelines},
    {"CurType", TerminalValue::cursor_type},
    {"BoldAsColour", TerminalValue::bold_style, ValueRule::plusOne},
    {"FontVTMode", TerminalValue::vtmode, ValueRule::fontModes},
    {"RemoteQTitleAction", TerminalValue::remote_qtitle_action},
}};

// The Windows defaults used when an export leaves the value out (not the application's own).
inline constexpr std::array<std::pair<TerminalValue, std::int64_t>, 4> numericDefaults{{
    {TerminalValue::mouse_is_xterm, 0},
    {TerminalValue::funky_type, 0},
    {TerminalValue::sharrow_type, 0},
    {TerminalValue::savelines, 2000},
}};

// Windows "LineCodePage" texts, exact keys, to names of supportedEncodings.
inline constexpr std::array<Named<std::string_view>, 29> terminalEncodingAliases{{
    {"ISO-8859-1:1998 (Latin-1, West Europe)", "ISO-8859-1"},
    {"ISO-8859-2:1999 (Latin-2, East Europe)", "ISO-8859-2"},
    {"ISO-8859-3:1999 (Latin-3, South Europe)", "ISO-8859-3"},
    {"ISO-8859-4:1998 (Latin-4, North Europe)", "ISO-8859-4"},
    {"ISO-8859-5:1999 (Latin/Cyrillic)", "ISO-8859-5"},
    {"ISO-8859-6:1999 (Latin/Arabic)", "ISO-8859-6"},
    {"ISO-8859-7:1987 (Latin/Greek)", "ISO-8859-7"},
    {"ISO-8859-8:1999 (Latin/Hebrew)", "ISO-8859-8"},
    {"ISO-8859-9:1999 (Latin-5, Turkish)", "ISO-8859-9"},
    {"ISO-8859-10:1998 (Latin-6, Nordic)", "ISO-8859-10"},
    {"ISO-8859-11:2001 (Latin/Thai)", "ISO-8859-11"},
    {"ISO-8859-13:1998 (Latin-7, Baltic)", "ISO-8859-13"},
    {"ISO-8859-14:1998 (Latin-8, Celtic)", "ISO-8859-14"},
    {"ISO-8859-15:1999 (Latin-9, \"euro\")", "ISO-8859-15"},
    {"ISO-8859-16:2001 (Latin-10, Balkan)", "ISO-8859-16"},
    {"HP-ROMAN8", "HP ROMAN8"},
    {"VSCII", "VISCII"},
    {"DEC-MCS", "DEC MCS"},
    {"Win1250 (Central European)", "CP1250"},
    {"Win1251 (Cyrillic)", "CP1251"},
    {"Win1252 (Western)", "CP1252"},
    {"Win1253 (Greek)", "CP1253"},
    {"Win1254 (Turkish)", "CP1254"},
    {"Win1255 (Hebrew)", "CP1255"},
    {"Win1256 (Arabic)", "CP1256"},
    {"Win1257 (Baltic)", "CP1257"},
    {"Win1258 (Vietnamese)", "CP1258"},
    {"CP819", "ISO-8859-1"},
    {"CP878", "KOI8-R"},
}};

// Lookups by key, through hash tables built once on first use.
std::optional<std::int64_t> numericDefault(TerminalValue option);
std::optional<std::string_view> terminalEncodingAlias(std::string_view windowsText);

} // namespace kit::WindowsSessionMapping
