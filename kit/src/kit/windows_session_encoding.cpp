/*
 * Strict decoding of export bytes (windows_session_encoding.h): UTF-16 by hand, the code pages
 * through an ICU converter whose to-Unicode callback stops at the first undefined, illegal or
 * truncated sequence. Everything passes through UTF-16 and leaves as well-formed UTF-8.
 */
#include "kit/windows_session_encoding.h"

#include "kit/unicode_text.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

namespace kit {

namespace {

// UTF-8 of UTF-16 code units; nothing for a lone surrogate.
std::optional<std::string> utf8FromUnits(std::u16string_view units)
{
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    const auto count = static_cast<std::int32_t>(units.size());
    u_strToUTF8(nullptr, 0, &length, units.data(), count, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, nullptr, units.data(), count, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

std::optional<std::string> decodeUtf16(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return utf8FromUnits(units);
}

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

Converter strictConverter(WindowsSessionEncoding encoding)
{
    // ICU knows every page of the table as "windows-<number>"; several names share a table, which
    // ICU reports as a warning, not a failure.
    const std::string name = "windows-" + std::to_string(rawValue(encoding));
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status), &ucnv_close);
    if (U_FAILURE(status))
        return Converter(nullptr, &ucnv_close);
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return Converter(nullptr, &ucnv_close);
    return converter;
}

// Converts in one go; the first guess of two units per byte is retried once at the exact size.
std::optional<std::u16string> unitsInCodePage(UConverter *converter, std::string_view bytes)
{
    std::u16string units(bytes.size() * 2, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const auto length = ucnv_toUChars(converter, units.data(), static_cast<std::int32_t>(units.size()),
                                          bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            units.assign(static_cast<std::size_t>(length), u'\0');
            continue;
        }
        if (U_FAILURE(status))
            return std::nullopt;
        units.resize(static_cast<std::size_t>(length));
        return units;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> decodeCodePage(std::string_view bytes, WindowsSessionEncoding encoding)
{
    if (encoding == WindowsSessionEncoding::utf8)
        return text::isWellFormedUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    if (bytes.empty())
        return std::string();
    auto converter = strictConverter(encoding);
    if (!converter)
        return std::nullopt;
    auto units = unitsInCodePage(converter.get(), bytes);
    return units ? utf8FromUnits(*units) : std::nullopt;
}

std::optional<std::string> decodeExportText(std::string_view bytes, WindowsSessionEncoding encoding)
{
    if (bytes.starts_with("\xFF\xFE"))
        return decodeUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return decodeUtf16(bytes.substr(2), true);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return decodeCodePage(bytes.substr(3), WindowsSessionEncoding::utf8);
    return decodeCodePage(bytes, encoding);
}

} // namespace kit
