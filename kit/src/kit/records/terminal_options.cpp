/*
 * Option accessors, palette and word-class lookups and validation of TerminalOptions
 * (terminal_options.h). The clipboard names follow the bank's rule (named_clipboard_bank.h).
 */
#include "kit/records/terminal_options.h"

#include "kit/records/named_clipboard_bank.h"
#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <cstdlib>

namespace kit {

namespace {

template <typename Map, typename Fallback>
auto storedOr(const Map &map, const typename Map::key_type &key, Fallback fallback)
{
    auto it = map.find(key);
    return it != map.end() ? it->second : fallback;
}

void validateIntegerOptions(const TerminalOptions &options)
{
    for (auto v : allCases<TerminalValue>()) {
        auto range = validRange(v);
        if (!range.contains(options.value(v)))
            throw ProfileError(std::string(label(v)) + " must be between " + std::to_string(range.low) +
                               " and " + std::to_string(range.high) + ".");
    }
}

void validateWindowTitle(const std::string &title)
{
    if (title.size() > 800 || common::containsUnsafeDisplayScalar(title) || text::graphemeCount(title) > 200)
        throw ProfileError("Use a window title of at most 200 characters (800 UTF-8 bytes) without "
                           "control characters.");
}

} // namespace

void TerminalOptions::checkTextPadding(std::int64_t padding)
{
    if (!textPaddingRange.contains(padding))
        throw ProfileError("Text padding must be between 0 and 32 points.");
}

bool TerminalOptions::flag(TerminalFlag f) const
{
    return storedOr(flags, std::string(rawValue(f)), defaultValue(f));
}

void TerminalOptions::setFlag(TerminalFlag f, bool on) { flags[std::string(rawValue(f))] = on; }

std::int64_t TerminalOptions::value(TerminalValue v) const
{
    return storedOr(values, std::string(rawValue(v)), defaultValue(v));
}

void TerminalOptions::setValue(TerminalValue v, std::int64_t value)
{
    values[std::string(rawValue(v))] = value;
}

bool TerminalOptions::forbidResizing() const { return resizePolicy == TerminalResizePolicy::forbid; }

void TerminalOptions::setForbidResizing(bool forbid)
{
    resizePolicy = forbid ? TerminalResizePolicy::forbid : TerminalResizePolicy::resizeGrid;
}

bool TerminalOptions::controlShiftCopyPaste() const
{
    return controlShiftClipboardMode == ClipboardShortcutMode::system;
}

void TerminalOptions::setControlShiftCopyPaste(bool on)
{
    controlShiftClipboardMode = on ? ClipboardShortcutMode::system : ClipboardShortcutMode::terminal;
}

bool TerminalOptions::insertCopyPaste() const { return insertClipboardMode == ClipboardShortcutMode::system; }

void TerminalOptions::setInsertCopyPaste(bool on)
{
    insertClipboardMode = on ? ClipboardShortcutMode::system : ClipboardShortcutMode::terminal;
}

MouseButtonPreset TerminalOptions::mouseButtonPreset() const
{
    auto stored = values.find(std::string(rawValue(TerminalValue::mouse_is_xterm)));
    if (stored == values.end())
        return MouseButtonPreset::windows;
    return enumFromRaw<MouseButtonPreset>(stored->second).value_or(MouseButtonPreset::windows);
}

void TerminalOptions::setMouseButtonPreset(MouseButtonPreset preset)
{
    setValue(TerminalValue::mouse_is_xterm, rawValue(preset));
}

NumericKeypadMode TerminalOptions::numericKeypadMode() const
{
    if (flag(TerminalFlag::nethack_keypad))
        return NumericKeypadMode::nethack;
    if (flag(TerminalFlag::app_keypad))
        return NumericKeypadMode::application;
    return NumericKeypadMode::normal;
}

void TerminalOptions::setNumericKeypadMode(NumericKeypadMode mode)
{
    setFlag(TerminalFlag::app_keypad, mode == NumericKeypadMode::application);
    setFlag(TerminalFlag::nethack_keypad, mode == NumericKeypadMode::nethack);
}

bool TerminalOptions::showsScrollbar(bool inFullScreen) const
{
    if (inFullScreen && fullScreenScrollbar)
        return *fullScreenScrollbar;
    return flag(TerminalFlag::scrollbar);
}

std::uint32_t TerminalOptions::colour(std::int64_t index) const
{
    if (auto it = colours.find(index); it != colours.end())
        return it->second;
    if (index < 0 || index >= static_cast<std::int64_t>(defaultColours.size()))
        std::abort(); // callers ask for palette indexes 0-21 only
    return defaultColours[static_cast<std::size_t>(index)];
}

std::int64_t TerminalOptions::wordClass(std::int64_t code) const
{
    return storedOr(wordClasses, code, defaultWordClass(code));
}

void TerminalOptions::validate() const
{
    checkTextPadding(textPadding);
    NamedClipboardBank::validateName(mousePasteName, mousePasteTarget == MousePasteTarget::named);
    NamedClipboardBank::validateName(controlShiftClipboardName,
                                     controlShiftClipboardMode == ClipboardShortcutMode::named);
    NamedClipboardBank::validateName(insertClipboardName,
                                     insertClipboardMode == ClipboardShortcutMode::named);
    if (font)
        font->validate();
    for (const auto &[code, wordClass] : wordClasses)
        if (code < 0 || code > 127 || wordClass < 0 || wordClass > 255)
            throw ProfileError(
                "Word selection classes must use ASCII codes 0 to 127 and class numbers 0 to 255.");
    if (!isSupportedEncoding(remoteEncoding))
        throw ProfileError("Choose a supported remote character set in Window → Translation.");
    validateIntegerOptions(*this);
    for (const auto &[index, rgb] : colours)
        if (index < 0 || index > 21 || rgb > 0xFFFFFF)
            throw ProfileError("Choose a valid RGB terminal colour.");
    if (answerback.size() > 1024 || answerback.find('\0') != std::string::npos)
        throw ProfileError("Answerback must be at most 1,024 UTF-8 bytes without a null character.");
    validateWindowTitle(windowTitle);
}

} // namespace kit
