/*
 * The writer for every SSH wire value, appending to a Bytes or a SecretBytes buffer (packets and
 * frames that may carry passwords or answers, exchange-hash inputs that carry the shared secret).
 */
#pragma once

#include "bytes/bytes.h"
#include "bytes/secret_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace common {

template <class Buffer>
class BasicWriter {
public:
    explicit BasicWriter(Buffer &out) : out_(out) {}

    void u8(std::uint8_t v) { out_.push_back(v); }
    void u32(std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out_.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    void u64(std::uint64_t v)
    {
        u32(static_cast<std::uint32_t>(v >> 32));
        u32(static_cast<std::uint32_t>(v));
    }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void raw(ByteView v) { append(v); }
    void string(ByteView v)
    {
        u32(static_cast<std::uint32_t>(v.size()));
        append(v);
    }
    void string(std::string_view v) { string(asBytes(v)); }
    void nameList(const std::vector<std::string> &names)
    {
        std::string joined;
        for (const auto &n : names) {
            if (!joined.empty())
                joined += ',';
            joined += n;
        }
        string(joined);
    }
    // An mpint from a non-negative big-endian magnitude (leading zeros are dropped).
    void mpint(ByteView magnitude)
    {
        std::size_t skip = 0;
        while (skip < magnitude.size() && magnitude[skip] == 0)
            skip++;
        ByteView m = magnitude.subspan(skip);
        bool pad = !m.empty() && (m[0] & 0x80);
        u32(static_cast<std::uint32_t>(m.size() + (pad ? 1 : 0)));
        if (pad)
            u8(0);
        append(m);
    }

private:
    void append(ByteView v)
    {
        if constexpr (std::is_same_v<Buffer, SecretBytes>)
            out_.append(v);
        else
            out_.insert(out_.end(), v.begin(), v.end());
    }
    Buffer &out_;
};

using Writer = BasicWriter<Bytes>;
using SecretWriter = BasicWriter<SecretBytes>;

} // namespace common
