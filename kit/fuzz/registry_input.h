/*
 * The input form of the fuzz targets that read registry exports: the first byte picks the code
 * page of an export without a byte-order mark (in the order of allCases), the rest is the export.
 */
#pragma once

#include "kit/windows/windows_session_encoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kit::fuzz {

struct RegistryInput {
    WindowsSessionEncoding encoding;
    std::string_view data;
};

// Nothing for an empty input.
inline std::optional<RegistryInput> registryInput(const std::uint8_t *bytes, std::size_t size)
{
    if (size == 0)
        return std::nullopt;
    constexpr auto encodings = allCases<WindowsSessionEncoding>();
    return RegistryInput{encodings[bytes[0] % encodings.size()],
                         std::string_view(reinterpret_cast<const char *>(bytes) + 1, size - 1)};
}

} // namespace kit::fuzz
