/*
 * The small choice enumerations of the terminal options (terminal_options.h): window resize
 * policy, clipboard shortcut modes, mouse paste target, mouse button preset and numeric keypad
 * mode. Raw values are what JSON stores (or, for the last two, what the options map stores them as).
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <string_view>

namespace kit {

enum class TerminalResizePolicy { resizeGrid, forbid, scaleFont, scaleFontOnZoom };

template <>
struct EnumTable<TerminalResizePolicy> {
    using P = TerminalResizePolicy;
    static constexpr std::array<RawRow<P, std::string_view>, 4> rows{{
        {P::resizeGrid, "resizeGrid"},
        {P::forbid, "forbid"},
        {P::scaleFont, "scaleFont"},
        {P::scaleFontOnZoom, "scaleFontOnZoom"},
    }};
};

// What a clipboard shortcut does: `terminal` passes the keys on as input, `none` swallows them,
// the rest copy to and paste from that clipboard.
enum class ClipboardShortcutMode { terminal, none, system, selection, named };

template <>
struct EnumTable<ClipboardShortcutMode> {
    using M = ClipboardShortcutMode;
    static constexpr std::array<TitledRow<M, std::string_view>, 5> rows{{
        {M::terminal, "terminal", "Send to terminal"},
        {M::none, "none", "No action"},
        {M::system, "system", "System clipboard"},
        {M::selection, "selection", "Selection clipboard"},
        {M::named, "named", "Named clipboard"},
    }};
};

enum class MousePasteTarget { none, system, selection, named };

template <>
struct EnumTable<MousePasteTarget> {
    using T = MousePasteTarget;
    static constexpr std::array<TitledRow<T, std::string_view>, 4> rows{{
        {T::none, "none", "No action"},
        {T::system, "system", "System clipboard"},
        {T::selection, "selection", "Selection clipboard"},
        {T::named, "named", "Named clipboard"},
    }};
};

// Stored as the integer option mouse_is_xterm.
enum class MouseButtonPreset { compromise, xterm, windows };

template <>
struct EnumTable<MouseButtonPreset> {
    using P = MouseButtonPreset;
    static constexpr std::array<TitledRow<P, int>, 3> rows{{
        {P::compromise, 0, "Compromise"},
        {P::xterm, 1, "xterm"},
        {P::windows, 2, "Windows"},
    }};
};

// Stored as the two flags app_keypad and nethack_keypad; the raw value is the shown text.
enum class NumericKeypadMode { normal, application, nethack };

template <>
struct EnumTable<NumericKeypadMode> {
    using M = NumericKeypadMode;
    static constexpr std::array<RawRow<M, std::string_view>, 3> rows{{
        {M::normal, "Normal"},
        {M::application, "Application"},
        {M::nethack, "NetHack"},
    }};
};

} // namespace kit
