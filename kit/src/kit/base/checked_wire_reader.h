/*
 * CheckedWireReader: the shared checked wire reader (bytes/wire_reader.h) for values that kit
 * reads all or nothing: any shortfall or overlong length throws the caller's ProfileError
 * sentence instead of returning false. Used by the user-certificate parser and the agent
 * protocol, whose values are written with the shared writer.
 */
#pragma once

#include "bytes/wire_reader.h"

#include <cstddef>
#include <cstdint>

namespace kit {

class CheckedWireReader {
public:
    using ByteView = common::ByteView;

    // `failure` is the sentence every failed read throws; it must outlive the reader.
    CheckedWireReader(ByteView bytes, const char *failure) : reader_(bytes), failure_(failure) {}

    std::uint8_t byte();
    std::uint32_t word32();
    std::uint64_t word64();
    // A string's bytes; its length must be at most `maximum` and within what remains.
    ByteView string(std::size_t maximum);
    // A reader over `bytes` (usually a string just read) that fails with the same sentence.
    CheckedWireReader inner(ByteView bytes) const { return {bytes, failure_}; }

    std::size_t remaining() const { return reader_.remaining(); }
    bool atEnd() const { return remaining() == 0; }

    // Throws the reader's sentence, for a value that reads but is not acceptable.
    [[noreturn]] void fail() const;

private:
    common::Reader reader_;
    const char *failure_;
};

} // namespace kit
