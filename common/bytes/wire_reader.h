/*
 * The checked reader for every SSH wire value (RFC 4251 section 5), which the SSH library and
 * kit's readers of agent and certificate blobs share. Each read returns false and leaves the
 * reader failed when the value does not fit in what remains; lengths are compared against the
 * remainder, never added first. Message handlers end with done(), which refuses trailing bytes.
 */
#pragma once

#include "bytes/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Caps that keep a hostile peer from making one field the whole packet's worth of work.
inline constexpr std::size_t kMaxNameLength = 64;
inline constexpr std::size_t kMaxNameListLength = 8192;

// Splits a comma-separated name-list by the rules of Reader::nameList.
bool splitNameList(std::string_view all, std::vector<std::string> &out);

class Reader {
public:
    explicit Reader(ByteView data) : data_(data) {}

    bool u8(std::uint8_t &out);
    bool u32(std::uint32_t &out);
    bool u64(std::uint64_t &out);
    bool boolean(bool &out);
    // A string's bytes, viewed in place; max caps its length.
    bool string(ByteView &out, std::size_t max = SIZE_MAX);
    bool text(std::string_view &out, std::size_t max = SIZE_MAX);
    // A string that must not contain NUL (names, versions, principals).
    bool name(std::string &out, std::size_t max = kMaxNameLength);
    // A comma-separated name-list: no empty names, no NUL, each name at most kMaxNameLength.
    bool nameList(std::vector<std::string> &out);
    // An mpint that must be non-negative and minimally encoded; out is its magnitude, big-endian.
    bool mpint(ByteView &out);
    bool raw(std::size_t n, ByteView &out);

    std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    std::size_t position() const { return pos_; }
    // The bytes read between two positions (for signing ranges and copying fields verbatim).
    ByteView spanFrom(std::size_t start) const { return data_.subspan(start, pos_ - start); }
    bool ok() const { return !failed_; }
    // True when every read succeeded and nothing is left over.
    bool done() const { return !failed_ && pos_ == data_.size(); }

private:
    bool fail()
    {
        failed_ = true;
        return false;
    }
    ByteView data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace common
