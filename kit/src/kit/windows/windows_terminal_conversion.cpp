/*
 * The terminal and window settings of a Windows session (windows_session_conversion.h): size
 * and resize policy, the three clipboard targets, the flag and value tables of
 * windows_session_mapping.h, window choices, character set, font, palette, word classes, border.
 * Three notices go to the front of the session's list: mouse buttons, remote resizing, padding.
 */
#include "kit/windows/windows_session_conversion.h"

#include "kit/records/named_clipboard_bank.h"
#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"
#include "text/peer_text.h"
#include "kit/windows/windows_session_mapping.h"

#include <cstdlib>
#include <tuple>
#include <vector>

namespace kit::windows_conversion {

namespace {

constexpr std::size_t maximumClipboardTextBytes = 1024;

void insertFront(WindowsSettingsReader &reader, std::string message)
{
    reader.sessionNotices.insert(reader.sessionNotices.begin(), std::move(message));
}

std::vector<std::string_view> splitAtCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        auto end = text.find(',', start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A part of 0 to 255 in plain decimal digits.
std::optional<std::int64_t> byteValue(std::string_view digits)
{
    auto value = text::decimalValue(digits);
    if (!value || *value > 255)
        return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::string_view trimSpacesAndTabs(std::string_view s)
{
    auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

void readDimensions(WindowsSettingsReader &reader, TerminalOptions &options)
{
    auto width = reader.integer("TermWidth");
    auto height = reader.integer("TermHeight");
    if (width || height)
        options.initialDimensions = TerminalDimensions(width.value_or(80), height.value_or(24));
}

void readResizePolicy(WindowsSettingsReader &reader, TerminalOptions &options)
{
    static constexpr std::array policies{TerminalResizePolicy::resizeGrid, TerminalResizePolicy::forbid,
                                         TerminalResizePolicy::scaleFont,
                                         TerminalResizePolicy::scaleFontOnZoom};
    auto lock = reader.integer("LockSize");
    if (!lock)
        return;
    if (*lock < 0 || *lock >= static_cast<std::int64_t>(policies.size()))
        throwUnsupportedValue("LockSize");
    options.resizePolicy = policies[static_cast<std::size_t>(*lock)];
    if (options.resizePolicy == TerminalResizePolicy::scaleFontOnZoom)
        reader.sessionNotices.push_back(
            "LockSize maps Windows maximise and restore to window Zoom and restore on this computer. "
            "Alt-drag also "
            "scales the font. Ordinary dragging and full screen change rows and columns.");
}

void readClipboardTargets(WindowsSettingsReader &reader, TerminalOptions &options)
{
    std::tie(options.insertClipboardMode, options.insertClipboardName) =
        clipboardTarget("CtrlShiftIns", "explicit", reader);
    std::tie(options.controlShiftClipboardMode, options.controlShiftClipboardName) =
        clipboardTarget("CtrlShiftCV", "none", reader);
    auto [mode, name] = clipboardTarget("MousePaste", "explicit", reader);
    // Every mode but terminal has a paste target of the same raw value; terminal is never produced.
    options.mousePasteTarget = *enumFromRaw<MousePasteTarget>(rawValue(mode));
    options.mousePasteName = std::move(name);
}

void readFlags(WindowsSettingsReader &reader, TerminalOptions &options)
{
    for (const auto &[name, flag] : WindowsSessionMapping::flags)
        if (auto on = reader.boolean(name))
            options.setFlag(flag, *on);
}

std::string mouseNotice(bool omitted, std::int64_t preset)
{
    std::string notice = omitted ? "MouseIsXterm omitted: Windows default. " : "MouseIsXterm: ";
    notice += preset == 0   ? "Compromise: middle extends selection; right uses the MousePaste target."
              : preset == 1 ? "xterm: middle uses the MousePaste target; right extends selection."
                            : "Windows: middle extends selection; right opens the context menu.";
    return notice +
           " Control-right-click opens the menu in every preset. Application mouse reporting retains "
           "physical buttons unless Shift overrides. Review Window \u2192 Selection before Open. Import "
           "accesses no clipboard.";
}

void readValue(WindowsSettingsReader &reader, TerminalOptions &options,
               const WindowsSessionMapping::ValueEntry &entry)
{
    using WindowsSessionMapping::ValueRule;
    auto number = reader.integer(entry.windowsName);
    const bool omitted = !number;
    if (omitted)
        number = WindowsSessionMapping::numericDefault(entry.option);
    if (!number)
        return;
    if (entry.rule == ValueRule::plusOne)
        ++*number;
    if (entry.rule == ValueRule::fontModes && *number >= 0 && *number <= 2) {
        options.setValue(entry.option, 4);
        reader.sessionNotices.push_back(
            "FontVTMode uses a Windows font mode. This computer uses Unicode line drawing.");
        return;
    }
    if (entry.rule == ValueRule::windowsSounds && (*number == 3 || *number == 4)) {
        reader.sessionNotices.push_back(
            "Beep uses a Windows-only sound mode; the Linux alert sound is used.");
        return;
    }
    if (!validRange(entry.option).contains(*number))
        throwUnsupportedValue(entry.windowsName);
    options.setValue(entry.option, *number);
    if (entry.option == TerminalValue::mouse_is_xterm)
        insertFront(reader, mouseNotice(omitted, *number));
}

void readValues(WindowsSettingsReader &reader, TerminalOptions &options)
{
    for (const auto &entry : WindowsSessionMapping::values)
        readValue(reader, options, entry);
    if (reader.contains("RemoteQTitleAction"))
        reader.markUsed("NoRemoteQTitle");
    else if (auto noQueries = reader.boolean("NoRemoteQTitle"))
        options.setValue(TerminalValue::remote_qtitle_action, *noQueries ? 1 : 2);
}

void readWindowChoices(WindowsSettingsReader &reader, TerminalOptions &options)
{
    if (auto on = reader.boolean("WarnOnClose"))
        options.warnOnClose = *on;
    if (auto on = reader.boolean("ScrollbarOnLeft"))
        options.scrollbarOnLeft = *on;
    if (auto on = reader.boolean("ScrollBarFullScreen")) {
        options.fullScreenScrollbar = *on;
        reader.sessionNotices.push_back(std::string("ScrollBarFullScreen sets Full-screen scrollbar to ") +
                                        (*on ? "Show" : "Hide") + " under Window.");
    }
    if (auto on = reader.boolean("AlwaysOnTop"))
        options.keepWindowOnTop = *on;
    if (auto on = reader.boolean("FullScreenOnAltEnter")) {
        options.fullScreenOnOptionReturn = *on;
        if (*on)
            reader.sessionNotices.push_back(
                "FullScreenOnAltEnter enables Alt-Return for full screen under Window \u2192 Behaviour. With "
                "terminal focus, the shortcut takes precedence over Alt-as-Meta.");
    }
    if (auto on = reader.boolean("HideMousePtr"))
        options.hideMousePointerWhileTyping = *on;
    if (auto title = reader.string("WinTitle"))
        options.windowTitle = *title;
    if (auto answerback = reader.string("Answerback"))
        options.answerback = *answerback;
}

void readCharacterSet(WindowsSettingsReader &reader, TerminalOptions &options)
{
    auto page = reader.string("LineCodePage");
    if (!page || page->empty())
        return;
    if (*page == "Use font encoding")
        throw ProfileError(
            "LineCodePage depends on the Windows font. Choose an explicit remote character set in "
            "Morva and export this session again.");
    auto name = std::string(WindowsSessionMapping::terminalEncodingAlias(*page).value_or(*page));
    if (!isSupportedEncoding(name))
        throwUnsupportedValue("LineCodePage");
    options.remoteEncoding = name;
    if (*page == "DEC-MCS")
        reader.sessionNotices.push_back(
            "LineCodePage imports as DEC MCS. Byte 0xA0 displays as a replacement "
            "character on this computer. Windows Morva displays a nonbreaking space.");
}

void readFont(WindowsSettingsReader &reader, TerminalOptions &options)
{
    auto face = reader.string("Font");
    if (!face || face->empty())
        return;
    auto height = reader.integer("FontHeight").value_or(10);
    options.font = TerminalFont{*face, static_cast<double>(height)};
    reader.sessionNotices.push_back("Font is a Windows font reference. An unavailable or proportional font "
                                    "uses the native monospaced fallback.");
}

void readColours(WindowsSettingsReader &reader, TerminalOptions &options)
{
    for (std::int64_t n = 0; n < static_cast<std::int64_t>(TerminalOptions::colourNames.size()); ++n) {
        const auto name = "Colour" + std::to_string(n);
        auto text = reader.string(name);
        if (!text)
            continue;
        auto parts = splitAtCommas(*text);
        if (parts.size() != 3)
            throwUnsupportedValue(name);
        std::uint32_t rgb = 0;
        for (auto part : parts) {
            auto component = byteValue(trimSpacesAndTabs(part));
            if (!component)
                throwUnsupportedValue(name);
            rgb = rgb << 8 | static_cast<std::uint32_t>(*component);
        }
        options.colours[n] = rgb;
    }
}

void readWordClasses(WindowsSettingsReader &reader, TerminalOptions &options)
{
    constexpr std::size_t classesPerValue = 32;
    for (std::int64_t first : {0, 32, 64, 96}) {
        const auto name = "Wordness" + std::to_string(first);
        auto text = reader.string(name);
        if (!text)
            continue;
        auto parts = splitAtCommas(*text);
        if (parts.size() != classesPerValue)
            throwUnsupportedValue(name);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            auto wordClass = byteValue(parts[i]);
            if (!wordClass)
                throwUnsupportedValue(name);
            options.wordClasses[first + static_cast<std::int64_t>(i)] = *wordClass;
        }
    }
}

void readBorders(WindowsSettingsReader &reader, TerminalOptions &options)
{
    if (!options.flag(TerminalFlag::no_remote_resize))
        insertFront(reader,
                    "NoRemoteResize allows applications to resize or move this terminal window after Open. "
                    "To block requests, check Block application-requested resizing and moving under "
                    "Terminal \u2192 Features.");
    if (auto sunken = reader.boolean("SunkenEdge")) {
        options.sunkenEdge = *sunken;
        reader.sessionNotices.push_back(std::string("SunkenEdge turns the terminal canvas border ") +
                                        (*sunken ? "on" : "off") + " under Window \u2192 Appearance.");
    }
    if (auto border = reader.integer("WindowBorder")) {
        if (!TerminalOptions::textPaddingRange.contains(*border))
            throwUnsupportedValue("WindowBorder");
        options.textPadding = *border;
        insertFront(reader,
                    "WindowBorder sets Text padding to " + std::to_string(*border) +
                        " pt under Window \u2192 Appearance. Each Windows pixel maps to one point on this "
                        "computer. The saved value is the same across displays.");
    }
}

// The body of the notice of the setting `name` for its target.
std::string clipboardBody(std::string_view name, ClipboardShortcutMode mode, const std::string &clipboard)
{
    const bool mouse = name == "MousePaste";
    switch (mode) {
    case ClipboardShortcutMode::system:
        return mouse ? "Mouse paste uses the system clipboard."
               : name == "CtrlShiftIns"
                   ? "System-clipboard copy/paste is enabled. Insert uses the Linux Insert key, "
                     "not Clear."
                   : "System-clipboard copy/paste is enabled.";
    case ClipboardShortcutMode::none:
        return mouse
                   ? "No action: the paste click does nothing without clipboard access or terminal input."
                   : "No action: the chord is consumed without clipboard access or terminal input, matching "
                     "Windows.";
    case ClipboardShortcutMode::selection:
        return "Selection clipboard uses only this terminal's last completed selection. It starts empty in a "
               "new "
               "terminal and does not use the system clipboard; Auto-copy and Super-C remain separate "
               "actions.";
    case ClipboardShortcutMode::named:
        return "Named clipboard \u201c" + clipboard +
               "\u201d is saved as plain profile metadata. Matching names share text only inside this "
               "Kestrune "
               "process until Quit. This Linux equivalent does not access X11 selections or system "
               "clipboards. "
               "Import copies no clipboard contents.";
    case ClipboardShortcutMode::terminal: break;
    }
    std::abort(); // the terminal mode has no Windows text
}

} // namespace

std::pair<ClipboardShortcutMode, std::string>
clipboardTarget(std::string_view name, std::string_view windowsDefault, WindowsSettingsReader &reader)
{
    auto value = reader.string(name);
    const std::string text = value.value_or(std::string(windowsDefault));
    if (text.size() > maximumClipboardTextBytes || common::containsUnsafeDisplayScalar(text))
        throwUnsupportedValue(name);

    constexpr std::string_view customPrefix = "custom:";
    ClipboardShortcutMode mode;
    std::string clipboard;
    if (text == "explicit") {
        mode = ClipboardShortcutMode::system;
    } else if (text == "none") {
        mode = ClipboardShortcutMode::none;
    } else if (text == "implicit") {
        mode = ClipboardShortcutMode::selection;
    } else if (text.starts_with(customPrefix)) {
        clipboard = text.substr(customPrefix.size());
        try {
            NamedClipboardBank::validateName(clipboard, true);
        } catch (const ProfileError &) {
            throwUnsupportedValue(name);
        }
        mode = ClipboardShortcutMode::named;
    } else {
        throwUnsupportedValue(name);
    }

    std::string message =
        value ? std::string(name) + ": " : std::string(name) + " omitted: Windows default. ";
    message += clipboardBody(name, mode, clipboard);
    if (name == "MousePaste")
        message +=
            " The preset\u2019s paste button uses this target; Windows right-click remains a menu. "
            "Super-V/menu "
            "Paste and keyboard clipboard targets remain independent. Import accesses no clipboard contents.";
    message += " Review Window \u2192 Selection \u2192 Copy before Open.";
    reader.sessionNotices.push_back(std::move(message));
    return {mode, clipboard};
}

TerminalOptions terminalOptions(WindowsSettingsReader &reader)
{
    TerminalOptions options;
    readDimensions(reader, options);
    readResizePolicy(reader, options);
    readClipboardTargets(reader, options);
    readFlags(reader, options);
    readValues(reader, options);
    readWindowChoices(reader, options);
    readCharacterSet(reader, options);
    readFont(reader, options);
    readColours(reader, options);
    readWordClasses(reader, options);
    readBorders(reader, options);
    return options;
}

} // namespace kit::windows_conversion
