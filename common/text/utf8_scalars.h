/*
 * The scalar walk of UTF-8 text that the peer-text filter and kit's Unicode rules share, on ICU's
 * decoder: an ill-formed sequence is one step, its maximal part as Unicode recommends.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <unicode/utf8.h>

namespace common {

// Calls visit(scalar, offset, length) for each scalar in order, the scalar negative for an
// ill-formed sequence; stops when visit returns false.
template <typename Visit>
void forEachScalar(std::string_view utf8, Visit visit)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t offset = 0;
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (!visit(static_cast<std::int32_t>(c), static_cast<std::size_t>(start),
                   static_cast<std::size_t>(offset - start)))
            return;
    }
}

} // namespace common
