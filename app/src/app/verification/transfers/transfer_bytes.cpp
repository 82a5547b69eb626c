/*
 * bytePattern and digestOf (transfer_bytes.h).
 */
#include "app/verification/transfers/transfer_bytes.h"

#include <cstdint>
#include <span>

namespace app::verification {

std::string bytePattern(std::size_t size, unsigned period)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % period);
    return bytes;
}

kit::Sha256Digest digestOf(std::string_view bytes)
{
    return kit::sha256Digest(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()));
}

} // namespace app::verification
