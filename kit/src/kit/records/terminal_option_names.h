/*
 * The engine's terminal option names: 39 boolean options (TerminalFlag) and 14 integer options
 * (TerminalValue). The raw value of each case is the name the engine's option setter takes;
 * label and default come with it, and integer options carry the range validation accepts.
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <cstdint>
#include <string_view>

namespace kit {

enum class TerminalFlag {
    wrap_mode,
    dec_om,
    lfhascr,
    crhaslf,
    bce,
    blinktext,
    bksp_is_delete,
    rxvt_homeend,
    app_cursor,
    app_keypad,
    nethack_keypad,
    no_applic_k,
    bellovl,
    no_applic_c,
    no_mouse_rep,
    no_alt_screen,
    no_remote_wintitle,
    no_remote_resize,
    no_remote_clearscroll,
    no_dbackspace,
    no_remote_charset,
    no_arabicshaping,
    no_bidi,
    no_bracketed_paste,
    scrollbar,
    scroll_on_key,
    scroll_on_disp,
    erase_to_scrollback,
    blink_cur,
    ansi_colour,
    xterm_256_colour,
    true_colour,
    cjk_ambig_wide,
    utf8linedraw,
    rawcnp,
    rect_select,
    mouse_override,
    mouseautocopy,
    paste_controls,
};

struct TerminalFlagRow {
    TerminalFlag value;
    std::string_view raw;
    std::string_view label;
    bool defaultValue;
};

template <>
struct EnumTable<TerminalFlag> {
    using F = TerminalFlag;
    static constexpr std::array<TerminalFlagRow, 39> rows{{
        {F::wrap_mode, "wrap_mode", "Auto wrap mode initially on", true},
        {F::dec_om, "dec_om", "DEC Origin Mode initially on", false},
        {F::lfhascr, "lfhascr", "Implicit CR in every LF", false},
        {F::crhaslf, "crhaslf", "Implicit LF in every CR", false},
        {F::bce, "bce", "Use background colour to erase screen", true},
        {F::blinktext, "blinktext", "Enable blinking text", false},
        {F::bksp_is_delete, "bksp_is_delete", "Backspace sends Control-? (127)", true},
        {F::rxvt_homeend, "rxvt_homeend", "Use rxvt Home and End keys", false},
        {F::app_cursor, "app_cursor", "Cursor keys initially in application mode", false},
        {F::app_keypad, "app_keypad", "Numeric keypad initially in application mode", false},
        {F::nethack_keypad, "nethack_keypad", "Use NetHack keypad mode", false},
        {F::no_applic_k, "no_applic_k", "Disable application keypad mode", false},
        {F::bellovl, "bellovl", "Bell is temporarily disabled when over-used", true},
        {F::no_applic_c, "no_applic_c", "Disable application cursor keys mode", false},
        {F::no_mouse_rep, "no_mouse_rep", "Disable xterm-style mouse reporting", false},
        {F::no_alt_screen, "no_alt_screen", "Disable switching to alternate terminal screen", false},
        {F::no_remote_wintitle, "no_remote_wintitle", "Disable remote-controlled window title changing",
         false},
        {F::no_remote_resize, "no_remote_resize", "Block application-requested resizing and moving", true},
        {F::no_remote_clearscroll, "no_remote_clearscroll",
         "Disable remote-controlled clearing of scrollback", false},
        {F::no_dbackspace, "no_dbackspace", "Disable destructive backspace on server sending ^?", false},
        {F::no_remote_charset, "no_remote_charset", "Disable remote-controlled character set configuration",
         false},
        {F::no_arabicshaping, "no_arabicshaping", "Disable Arabic text shaping", false},
        {F::no_bidi, "no_bidi", "Disable bidirectional text display", false},
        {F::no_bracketed_paste, "no_bracketed_paste", "Disable bracketed paste mode", false},
        {F::scrollbar, "scrollbar", "Display scrollbar", true},
        {F::scroll_on_key, "scroll_on_key", "Reset scrollback on keypress", false},
        {F::scroll_on_disp, "scroll_on_disp", "Reset scrollback on display activity", true},
        {F::erase_to_scrollback, "erase_to_scrollback", "Push erased text into scrollback", true},
        {F::blink_cur, "blink_cur", "Cursor blinks", false},
        {F::ansi_colour, "ansi_colour", "Allow terminal to specify ANSI colours", true},
        {F::xterm_256_colour, "xterm_256_colour", "Allow terminal to use xterm 256-colour mode", true},
        {F::true_colour, "true_colour", "Allow terminal to use 24-bit colours", true},
        {F::cjk_ambig_wide, "cjk_ambig_wide", "Treat CJK ambiguous characters as wide", false},
        {F::utf8linedraw, "utf8linedraw", "Enable VT100 line drawing even in UTF-8 mode", true},
        {F::rawcnp, "rawcnp", "Copy VT100 line drawing characters as lqqqk", false},
        {F::rect_select, "rect_select", "Use rectangular selection by default", false},
        {F::mouse_override, "mouse_override", "Shift overrides application's use of mouse", true},
        {F::mouseautocopy, "mouseautocopy", "Auto-copy selected text to system clipboard", false},
        {F::paste_controls, "paste_controls", "Permit control characters in pasted text", false},
    }};
};

constexpr std::string_view label(TerminalFlag f) { return rowOf(f).label; }
constexpr bool defaultValue(TerminalFlag f) { return rowOf(f).defaultValue; }

enum class TerminalValue {
    localecho,
    localedit,
    funky_type,
    sharrow_type,
    beep,
    bellovl_n,
    bellovl_t,
    bellovl_s,
    savelines,
    cursor_type,
    bold_style,
    vtmode,
    remote_qtitle_action,
    mouse_is_xterm,
};

struct IntegerRange {
    std::int64_t low;
    std::int64_t high;

    constexpr bool contains(std::int64_t v) const { return v >= low && v <= high; }
    constexpr std::int64_t clamp(std::int64_t v) const { return v < low ? low : v > high ? high : v; }
};

struct TerminalValueRow {
    TerminalValue value;
    std::string_view raw;
    std::string_view label; // also the subject of the range message
    IntegerRange validRange;
    std::int64_t defaultValue;
};

template <>
struct EnumTable<TerminalValue> {
    using V = TerminalValue;
    static constexpr std::array<TerminalValueRow, 14> rows{{
        {V::localecho, "localecho", "Local echo", {0, 2}, 2},
        {V::localedit, "localedit", "Local line editing", {0, 2}, 2},
        {V::funky_type, "funky_type", "Function keys", {0, 6}, 6},
        {V::sharrow_type, "sharrow_type", "Modified arrow keys", {0, 1}, 1},
        {V::beep, "beep", "Bell action", {0, 2}, 1},
        {V::bellovl_n, "bellovl_n", "Number of bells", {1, 100}, 5},
        {V::bellovl_t, "bellovl_t", "Bell interval (milliseconds)", {100, 60000}, 2000},
        {V::bellovl_s, "bellovl_s", "Silence before re-enabling (milliseconds)", {100, 60000}, 5000},
        {V::savelines, "savelines", "Lines of scrollback", {0, 100000}, 10000},
        {V::cursor_type, "cursor_type", "Cursor appearance", {0, 2}, 0},
        {V::bold_style, "bold_style", "Bold text style", {1, 3}, 2},
        {V::vtmode, "vtmode", "Line drawing", {3, 4}, 4},
        {V::remote_qtitle_action, "remote_qtitle_action", "Remote title queries", {0, 2}, 1},
        {V::mouse_is_xterm, "mouse_is_xterm", "Action of mouse buttons", {0, 2}, 2},
    }};
};

constexpr std::string_view label(TerminalValue v) { return rowOf(v).label; }
constexpr IntegerRange validRange(TerminalValue v) { return rowOf(v).validRange; }
constexpr std::int64_t defaultValue(TerminalValue v) { return rowOf(v).defaultValue; }

} // namespace kit
