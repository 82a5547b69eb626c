/*
 * WindowsSessionEncoding: the Windows code pages a user can choose for a registry export (and its
 * session names) that carries no byte-order mark, and the strict decoding of such bytes. Decoding
 * goes through ICU's converters set to stop at the first byte a code page leaves undefined, so a
 * wrong choice is refused instead of read as substitute characters; encoding is as strict, and
 * checked by a round trip (windows_session_encoding.cpp).
 */
#pragma once

#include "kit/base/tabled_enum.h"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// In the order every picker lists them.
enum class WindowsSessionEncoding {
    utf8,
    western,
    centralEuropean,
    cyrillic,
    greek,
    turkish,
    hebrew,
    arabic,
    baltic,
    vietnamese,
    japanese,
    simplifiedChinese,
    korean,
    traditionalChinese,
    thai,
};

// Raw values are the Windows code page numbers.
template <>
struct EnumTable<WindowsSessionEncoding> {
    using E = WindowsSessionEncoding;
    static constexpr std::array<TitledRow<E, int>, 15> rows{{
        {E::utf8, 65001, "UTF-8"},
        {E::western, 1252, "Windows 1252 — Western European"},
        {E::centralEuropean, 1250, "Windows 1250 — Central European"},
        {E::cyrillic, 1251, "Windows 1251 — Cyrillic"},
        {E::greek, 1253, "Windows 1253 — Greek"},
        {E::turkish, 1254, "Windows 1254 — Turkish"},
        {E::hebrew, 1255, "Windows 1255 — Hebrew"},
        {E::arabic, 1256, "Windows 1256 — Arabic"},
        {E::baltic, 1257, "Windows 1257 — Baltic"},
        {E::vietnamese, 1258, "Windows 1258 — Vietnamese"},
        {E::japanese, 932, "Windows 932 — Japanese"},
        {E::simplifiedChinese, 936, "Windows 936 — Simplified Chinese"},
        {E::korean, 949, "Windows 949 — Korean"},
        {E::traditionalChinese, 950, "Windows 950 — Traditional Chinese"},
        {E::thai, 874, "Windows 874 — Thai"},
    }};
};

// The bytes read in the code page, as UTF-8; nothing when any byte sequence is not defined there
// or ends early. UTF-8 must be well-formed.
std::optional<std::string> decodeCodePage(std::string_view bytes, WindowsSessionEncoding encoding);

// The bytes of a UTF-8 text in the code page, only when they decode back to the same text: nothing
// for a character the page lacks or maps to another one.
std::optional<std::string> encodeCodePage(std::string_view utf8, WindowsSessionEncoding encoding);

// The text of an export file: by its byte-order mark (FF FE UTF-16 little-endian, FE FF big-endian,
// EF BB BF UTF-8, the mark dropped), else all of it in the code page. UTF-16 of odd length or with a
// lone surrogate gives nothing, as any other decoding failure does.
std::optional<std::string> decodeExportText(std::string_view bytes, WindowsSessionEncoding encoding);

} // namespace kit
