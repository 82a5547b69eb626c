/*
 * ICU behind unicode_text.h: character properties from uchar.h, grapheme boundaries from a
 * character break iterator over a UTF-8 UText (no copy into UTF-16), and display order from the
 * root collator with numeric ordering.
 */
#include "kit/text/unicode_text.h"

#include "text/utf8_scalars.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/ucasemap.h>
#include <unicode/normalizer2.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace kit::text {

namespace {

// Calls `visit(scalar, offset, length)` for each scalar in order, an ill-formed sequence as
// U+FFFD; stops when visit returns false.
template <typename Visit>
void forEachScalar(std::string_view utf8, Visit visit)
{
    common::forEachScalar(utf8, [&](std::int32_t c, std::size_t offset, std::size_t length) {
        return visit(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c), offset, length);
    });
}

template <typename Predicate>
std::string_view trim(std::string_view utf8, Predicate drop)
{
    std::size_t begin = utf8.size();
    std::size_t end = 0;
    forEachScalar(utf8, [&](char32_t c, std::size_t offset, std::size_t length) {
        if (!drop(c)) {
            begin = std::min(begin, offset);
            end = offset + length;
        }
        return true;
    });
    return begin < end ? utf8.substr(begin, end - begin) : std::string_view{};
}

template <typename Predicate>
bool containsAny(std::string_view utf8, Predicate match)
{
    bool found = false;
    forEachScalar(utf8, [&](char32_t c, std::size_t, std::size_t) {
        found = match(c);
        return !found;
    });
    return found;
}

} // namespace

std::u32string scalars(std::string_view utf8)
{
    std::u32string out;
    forEachScalar(utf8, [&](char32_t c, std::size_t, std::size_t) {
        out.push_back(c);
        return true;
    });
    return out;
}

std::string utf8(std::u32string_view scalars)
{
    std::string out;
    out.reserve(scalars.size());
    for (char32_t c : scalars) {
        std::uint8_t bytes[U8_MAX_LENGTH];
        std::int32_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, c);
        out.append(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(length));
    }
    return out;
}

bool isWellFormedUtf8(std::string_view bytes)
{
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    // ICU counts in 32 bits, like forEachScalar; model texts are far shorter.
    const auto length = static_cast<std::int32_t>(bytes.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

bool isBlank(char32_t c) { return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

std::string_view trimBlanks(std::string_view utf8) { return trim(utf8, isBlank); }

bool isNewline(char32_t c)
{
    if ((c >= U'\n' && c <= U'\r') || c == U'\u0085')
        return true;
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::vector<std::string_view> splitAtNewlines(std::string_view utf8)
{
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    forEachScalar(utf8, [&](char32_t c, std::size_t offset, std::size_t length) {
        if (isNewline(c)) {
            pieces.push_back(utf8.substr(begin, offset - begin));
            begin = offset + length;
        }
        return true;
    });
    pieces.push_back(utf8.substr(begin));
    return pieces;
}

bool isWhitespaceOrNewline(char32_t c)
{
    return c == U'\t' || isNewline(c) || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::string_view trimWhitespaceAndNewlines(std::string_view utf8)
{
    return trim(utf8, isWhitespaceOrNewline);
}

bool containsWhiteSpace(std::string_view utf8)
{
    return containsAny(utf8, [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; });
}

std::string nfc(std::string_view utf8)
{
    // Well-formed first: the normalizer's handling of ill-formed input is its own.
    std::string wellFormed = isWellFormedUtf8(utf8) ? std::string(utf8) : text::utf8(scalars(utf8));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return wellFormed; // ICU data missing: compare as stored
    if (normalizer->isNormalizedUTF8(wellFormed, status) && U_SUCCESS(status))
        return wellFormed;
    status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<std::int32_t>(wellFormed.size()));
    normalizer->normalizeUTF8(0, wellFormed, sink, nullptr, status);
    return U_SUCCESS(status) ? out : wellFormed;
}

bool canonicallyEqual(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

namespace {

// Calls `end(offset)` with the byte offset after each grapheme cluster, in order, until it
// answers false. False when ICU's break data is missing.
template <typename End>
bool forEachGraphemeEnd(std::string_view utf8, End end)
{
    // One iterator per thread: making one costs more than splitting a line of text.
    thread_local std::unique_ptr<icu::BreakIterator> breaks = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> ut(
        utext_openUTF8(nullptr, utf8.data(), static_cast<std::int64_t>(utf8.size()), &status), &utext_close);
    if (!breaks || U_FAILURE(status))
        return false;
    breaks->setText(ut.get(), status);
    if (U_FAILURE(status))
        return false;
    breaks->first();
    // Native indexes of a UTF-8 UText are byte offsets.
    for (std::int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next())
        if (!end(static_cast<std::size_t>(at)))
            break;
    return true;
}

} // namespace

std::size_t graphemeCount(std::string_view utf8)
{
    if (utf8.empty())
        return 0;
    std::size_t count = 0;
    const auto counted = [&](std::size_t) {
        ++count;
        return true;
    };
    if (!forEachGraphemeEnd(utf8, counted))
        return scalars(utf8).size(); // ICU data missing: scalars are the nearest count
    return count;
}

std::string_view graphemePrefix(std::string_view utf8, std::size_t count)
{
    std::size_t cut = utf8.size();
    std::size_t seen = 0;
    const auto endsPrefix = [&](std::size_t end) {
        if (++seen < count)
            return true;
        cut = end;
        return false;
    };
    if (count == 0)
        return {};
    if (!forEachGraphemeEnd(utf8, endsPrefix)) {
        // ICU data missing: cut after `count` scalars instead.
        seen = 0;
        cut = utf8.size();
        forEachScalar(utf8, [&](char32_t, std::size_t offset, std::size_t length) {
            return endsPrefix(offset + length);
        });
    }
    return utf8.substr(0, cut);
}

std::vector<std::string_view> graphemes(std::string_view utf8)
{
    std::vector<std::string_view> clusters;
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        // Every ASCII character is a cluster of its own, except CR LF.
        for (std::size_t at = 0; at < utf8.size();) {
            const std::size_t length = utf8.compare(at, 2, "\r\n") == 0 ? 2 : 1;
            clusters.push_back(utf8.substr(at, length));
            at += length;
        }
        return clusters;
    }
    std::size_t start = 0;
    const auto cut = [&](std::size_t end) {
        clusters.push_back(utf8.substr(start, end - start));
        start = end;
        return true;
    };
    if (!forEachGraphemeEnd(utf8, cut)) {
        clusters.clear(); // ICU data missing: scalars instead
        start = 0;
        forEachScalar(utf8,
                      [&](char32_t, std::size_t offset, std::size_t length) { return cut(offset + length); });
    }
    return clusters;
}

std::string lowercased(std::string_view utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status),
                                                             &ucasemap_close);
    if (U_FAILURE(status))
        return std::string(utf8);
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t needed = ucasemap_utf8ToLower(map.get(), nullptr, 0, utf8.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return std::string(utf8);
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucasemap_utf8ToLower(map.get(), out.data(), needed, utf8.data(), length, &status);
    return U_SUCCESS(status) ? out : std::string(utf8);
}

int compareForDisplay(std::string_view a, std::string_view b)
{
    // One collator for the process; the model runs on the main thread only.
    static UCollator *collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("", &status);
        ucol_setStrength(c, UCOL_SECONDARY); // accents count, letter case does not
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        return U_SUCCESS(status) ? c : nullptr;
    }();
    if (!collator)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(collator, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                            static_cast<std::int32_t>(b.size()), &status);
}

} // namespace kit::text
