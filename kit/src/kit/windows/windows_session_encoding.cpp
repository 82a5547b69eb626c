/*
 * Strict decoding of export bytes (windows_session_encoding.h): UTF-16 by hand, the code pages
 * through an ICU converter whose to-Unicode callback stops at the first undefined, illegal or
 * truncated sequence. Everything passes through UTF-16 and leaves as well-formed UTF-8.
 */
#include "kit/windows/windows_session_encoding.h"

#include "kit/text/unicode_text.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

namespace kit {

namespace {

// The output of an ICU call that is asked first for the length it needs, then for the output:
// `convert(destination, capacity, status)` returns the full length.
template <typename Out, typename Convert>
std::optional<Out> measuredThenConverted(Convert convert)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length = convert(nullptr, 0, status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::nullopt;
    Out out(static_cast<std::size_t>(length), typename Out::value_type{});
    status = U_ZERO_ERROR;
    convert(out.data(), length, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

// UTF-8 of UTF-16 code units; nothing for a lone surrogate.
std::optional<std::string> utf8FromUnits(std::u16string_view units)
{
    return measuredThenConverted<std::string>([&](char *out, std::int32_t capacity, UErrorCode &status) {
        std::int32_t length = 0;
        u_strToUTF8(out, capacity, &length, units.data(), static_cast<std::int32_t>(units.size()), &status);
        return length;
    });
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
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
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

std::optional<std::u16string> unitsOfUtf8(std::string_view utf8)
{
    return measuredThenConverted<std::u16string>([&](char16_t *out, std::int32_t capacity,
                                                     UErrorCode &status) {
        std::int32_t length = 0;
        u_strFromUTF8(out, capacity, &length, utf8.data(), static_cast<std::int32_t>(utf8.size()), &status);
        return length;
    });
}

// The code page's bytes of UTF-16 units, stopping at the first one it cannot map.
std::optional<std::string> bytesInCodePage(UConverter *converter, std::u16string_view units)
{
    return measuredThenConverted<std::string>([&](char *out, std::int32_t capacity, UErrorCode &status) {
        return ucnv_fromUChars(converter, out, capacity, units.data(),
                               static_cast<std::int32_t>(units.size()), &status);
    });
}

} // namespace

std::optional<std::string> encodeCodePage(std::string_view utf8, WindowsSessionEncoding encoding)
{
    if (!text::isWellFormedUtf8(utf8))
        return std::nullopt;
    if (encoding == WindowsSessionEncoding::utf8 || utf8.empty())
        return std::string(utf8);
    auto converter = strictConverter(encoding);
    auto units = unitsOfUtf8(utf8);
    if (!converter || !units)
        return std::nullopt;
    auto bytes = bytesInCodePage(converter.get(), *units);
    // A page may map a character to a look-alike; such a byte does not read back as the text.
    if (!bytes || decodeCodePage(*bytes, encoding) != utf8)
        return std::nullopt;
    return bytes;
}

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
