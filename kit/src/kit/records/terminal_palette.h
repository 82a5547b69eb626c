/*
 * The fixed tables behind the terminal options' palette, word classes and remote character set:
 * the 22 palette names and default colours (0x00RRGGBB, in the order the engine's colour setter
 * numbers them), the default word-selection class of a character code, and the 47 remote
 * character-set names a session may choose, in the order the translation settings offer them.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kit {

inline constexpr std::array<std::string_view, 22> terminalColourNames{
    "Default Foreground", "Default Bold Foreground", "Default Background", "Default Bold Background",
    "Cursor Text",        "Cursor Colour",           "ANSI Black",         "ANSI Black Bold",
    "ANSI Red",           "ANSI Red Bold",           "ANSI Green",         "ANSI Green Bold",
    "ANSI Yellow",        "ANSI Yellow Bold",        "ANSI Blue",          "ANSI Blue Bold",
    "ANSI Magenta",       "ANSI Magenta Bold",       "ANSI Cyan",          "ANSI Cyan Bold",
    "ANSI White",         "ANSI White Bold",
};

inline constexpr std::array<std::uint32_t, 22> defaultTerminalColours{
    0xBBBBBB, 0xFFFFFF, 0x000000, 0x555555, 0x000000, 0x00FF00, 0x000000, 0x555555,
    0xBB0000, 0xFF5555, 0x00BB00, 0x55FF55, 0xBBBB00, 0xFFFF55, 0x0000BB, 0x5555FF,
    0xBB00BB, 0xFF55FF, 0x00BBBB, 0x55FFFF, 0xBBBBBB, 0xFFFFFF,
};

// Class 0 below 33 (controls and space); class 2 for digits, letters and - . / _ "; class 1 for
// every other code, including all above 127.
constexpr std::int64_t defaultWordClass(std::int64_t code)
{
    if (code < 33)
        return 0;
    bool word = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                (code >= 'a' && code <= 'z') || code == '-' || code == '.' || code == '/' || code == '_' ||
                code == '"';
    return word ? 2 : 1;
}

inline constexpr std::array<std::string_view, 47> supportedEncodings{
    "UTF-8",       "ISO-8859-1",   "ISO-8859-2",  "ISO-8859-3",   "ISO-8859-4",  "ISO-8859-5",
    "ISO-8859-6",  "ISO-8859-7",   "ISO-8859-8",  "ISO-8859-9",   "ISO-8859-10", "ISO-8859-11",
    "ISO-8859-13", "ISO-8859-14",  "ISO-8859-15", "ISO-8859-16",  "CP437",       "CP850",
    "CP852",       "CP866",        "CP1250",      "CP1251",       "CP1252",      "CP1253",
    "CP1254",      "CP1255",       "CP1256",      "CP1257",       "CP1258",      "KOI8-R",
    "KOI8-U",      "Mac Roman",    "Mac Turkish", "Mac Croatian", "Mac Iceland", "Mac Romanian",
    "Mac Greek",   "Mac Cyrillic", "Mac Thai",    "Mac Centeuro", "Mac Symbol",  "Mac Dingbats",
    "Mac Ukraine", "Mac VT100",    "VISCII",      "HP ROMAN8",    "DEC MCS",
};

// Compared exactly: another letter case is another name.
bool isSupportedEncoding(std::string_view name);

} // namespace kit
