/*
 * CheckedWireReader (checked_wire_reader.h): each read is the shared reader's, and its refusal
 * becomes the caller's sentence.
 */
#include "kit/base/checked_wire_reader.h"

#include "kit/base/profile_error.h"

namespace kit {

std::uint8_t CheckedWireReader::byte()
{
    std::uint8_t value;
    if (!reader_.u8(value))
        fail();
    return value;
}

std::uint32_t CheckedWireReader::word32()
{
    std::uint32_t value;
    if (!reader_.u32(value))
        fail();
    return value;
}

std::uint64_t CheckedWireReader::word64()
{
    std::uint64_t value;
    if (!reader_.u64(value))
        fail();
    return value;
}

CheckedWireReader::ByteView CheckedWireReader::string(std::size_t maximum)
{
    ByteView value;
    if (!reader_.string(value, maximum))
        fail();
    return value;
}

void CheckedWireReader::fail() const { throw ProfileError(failure_); }

} // namespace kit
