/*
 * CheckedWireReader: a cursor over binary SSH wire values (bytes, 32- and 64-bit big-endian
 * words, length-prefixed strings with a maximum) where every announced length is checked against
 * its maximum and against the bytes left before anything is read. Any shortfall throws the
 * caller's ProfileError sentence; appendWireString writes the string form. Used by the
 * user-certificate parser and the agent protocol.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kit {

class CheckedWireReader {
public:
    using ByteView = std::span<const std::uint8_t>;

    // `failure` is the sentence every failed read throws; it must outlive the reader.
    CheckedWireReader(ByteView bytes, const char *failure) : bytes_(bytes), failure_(failure) {}

    std::uint8_t byte();
    std::uint32_t word32();
    std::uint64_t word64();
    // A string's bytes; its length must be at most `maximum` and within what remains.
    ByteView string(std::size_t maximum);
    // A reader over `bytes` (usually a string just read) that fails with the same sentence.
    CheckedWireReader inner(ByteView bytes) const { return {bytes, failure_}; }

    std::size_t remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return remaining() == 0; }

    // Throws the reader's sentence, for a value that reads but is not acceptable.
    [[noreturn]] void fail() const;

private:
    ByteView take(std::size_t count);

    ByteView bytes_;
    std::size_t position_ = 0;
    const char *failure_;
};

// Appends `value` as a wire string (its 32-bit length, then the bytes) to a byte buffer of any
// allocator; the caller keeps `value` under 4 GiB.
template <typename Buffer>
void appendWireString(Buffer &out, std::span<const std::uint8_t> value)
{
    auto length = static_cast<std::uint32_t>(value.size());
    std::size_t at = out.size();
    out.resize(at + 4 + value.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out[at++] = static_cast<std::uint8_t>(length >> shift);
    std::copy(value.begin(), value.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace kit
