/*
 * The display filters of display_text.h, as one scalar filter with a keep rule and a length cut.
 */
#include "kit/text/display_text.h"

#include "kit/text/unicode_text.h"

#include <algorithm>

namespace kit {

namespace {

template <typename Keep>
std::string keepScalars(std::string_view utf8, Keep keep, std::size_t maximumScalars)
{
    std::u32string kept;
    for (char32_t c : text::scalars(utf8)) {
        if (kept.size() == maximumScalars)
            break;
        if (keep(c))
            kept.push_back(c);
    }
    return text::utf8(kept);
}

} // namespace

bool isUnsafeDisplayScalar(char32_t c) { return text::isControl(c) || isBidirectionalControl(c); }

bool containsUnsafeDisplayScalar(std::string_view utf8)
{
    auto all = text::scalars(utf8);
    return std::any_of(all.begin(), all.end(), isUnsafeDisplayScalar);
}

std::string safeSSHDisplayText(std::string_view utf8)
{
    auto keep = [](char32_t c) { return c == U'\t' || c == U'\n' || !isUnsafeDisplayScalar(c); };
    return keepScalars(utf8, keep, std::u32string::npos);
}

std::string singleLineDisplayText(std::string_view utf8, std::size_t maximumScalars)
{
    return keepScalars(
        utf8, [](char32_t c) { return !isUnsafeDisplayScalar(c); }, maximumScalars);
}

} // namespace kit
