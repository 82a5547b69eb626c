/*
 * TerminalOptions: every terminal and window choice of a saved session. The engine's own options
 * live in the `flags` and `values` maps keyed by engine option name (terminal_option_names.h);
 * palette, word classes and character sets refer to terminal_palette.h. Coded to JSON with the
 * older keys it still reads in terminal_options_json.cpp; checked by validate().
 */
#pragma once

#include "kit/base/json_coding.h"
#include "kit/records/terminal_choices.h"
#include "kit/records/terminal_dimensions.h"
#include "kit/records/terminal_font.h"
#include "kit/records/terminal_option_names.h"
#include "kit/records/terminal_palette.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kit {

struct TerminalOptions {
    static constexpr std::int64_t defaultTextPadding = 4;
    static constexpr IntegerRange textPaddingRange{0, 32};
    static constexpr const auto &colourNames = terminalColourNames;
    static constexpr const auto &defaultColours = defaultTerminalColours;
    static constexpr const auto &supportedEncodings = kit::supportedEncodings;

    bool sunkenEdge = false;
    std::int64_t textPadding = defaultTextPadding; // points between the border and the grid
    std::optional<TerminalDimensions> initialDimensions;
    TerminalResizePolicy resizePolicy = TerminalResizePolicy::resizeGrid;
    std::optional<TerminalFont> font; // absent: the application's default font and size
    // Only options that were written are stored; names the enumerations do not know are kept.
    std::map<std::string, bool> flags;
    std::map<std::string, std::int64_t> values;
    std::map<std::int64_t, std::uint32_t> colours; // palette index to 0x00RRGGBB
    std::map<std::int64_t, std::int64_t> wordClasses; // character code to class
    std::string remoteEncoding = "UTF-8";
    std::string answerback = "Morva";
    std::string windowTitle; // empty leaves the title to the session
    bool warnOnClose = true;
    bool scrollbarOnLeft = false;
    std::optional<bool> fullScreenScrollbar; // absent: the scrollbar flag decides
    bool dockBounceOnBell = false;
    bool keepWindowOnTop = false;
    bool fullScreenOnOptionReturn = false;
    bool hideMousePointerWhileTyping = false;
    ClipboardShortcutMode controlShiftClipboardMode = ClipboardShortcutMode::terminal;
    ClipboardShortcutMode insertClipboardMode = ClipboardShortcutMode::terminal;
    MousePasteTarget mousePasteTarget = MousePasteTarget::system;
    std::string mousePasteName;
    std::string controlShiftClipboardName;
    std::string insertClipboardName;

    // The stored entry, else the option's default. Writing always stores, even the default.
    bool flag(TerminalFlag f) const;
    void setFlag(TerminalFlag f, bool on);
    std::int64_t value(TerminalValue v) const; // a stored entry is returned unchecked
    void setValue(TerminalValue v, std::int64_t value);

    bool forbidResizing() const;
    void setForbidResizing(bool forbid); // false gives resizeGrid, also from the scaling policies
    bool controlShiftCopyPaste() const;
    void setControlShiftCopyPaste(bool on); // system when on, terminal when off
    bool insertCopyPaste() const;
    void setInsertCopyPaste(bool on);
    MouseButtonPreset mouseButtonPreset() const; // anything but 0, 1 or 2 reads as windows
    void setMouseButtonPreset(MouseButtonPreset preset);
    NumericKeypadMode numericKeypadMode() const;
    void setNumericKeypadMode(NumericKeypadMode mode); // writes both keypad flags
    bool showsScrollbar(bool inFullScreen) const;

    // The stored override, else the default. A palette index must be 0-21 unless overridden.
    std::uint32_t colour(std::int64_t index) const;
    std::int64_t wordClass(std::int64_t code) const;

    // Validation, decoding and encoding all refuse a padding outside 0-32 with one sentence.
    static void checkTextPadding(std::int64_t padding);

    // Throws ProfileError with the first problem, in a fixed order.
    void validate() const;

    static TerminalOptions fromJson(const Json &j, const std::string &path = {});
    Json toJson() const; // throws ProfileError for a text padding outside 0-32

    friend bool operator==(const TerminalOptions &, const TerminalOptions &) = default;
};

} // namespace kit
