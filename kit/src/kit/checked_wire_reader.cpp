/*
 * CheckedWireReader (checked_wire_reader.h): lengths are compared with what remains, never added
 * to the position first.
 */
#include "kit/checked_wire_reader.h"

#include "kit/profile_error.h"

namespace kit {

std::uint8_t CheckedWireReader::byte()
{
    return take(1)[0];
}

std::uint32_t CheckedWireReader::word32()
{
    ByteView b = take(4);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

std::uint64_t CheckedWireReader::word64()
{
    std::uint64_t high = word32();
    return high << 32 | word32();
}

CheckedWireReader::ByteView CheckedWireReader::string(std::size_t maximum)
{
    std::uint32_t length = word32();
    if (length > maximum)
        fail();
    return take(length);
}

void CheckedWireReader::fail() const
{
    throw ProfileError(failure_);
}

CheckedWireReader::ByteView CheckedWireReader::take(std::size_t count)
{
    if (count > remaining())
        fail();
    ByteView part = bytes_.subspan(position_, count);
    position_ += count;
    return part;
}

} // namespace kit
