/*
 * Checked reads of SSH wire values; see wire_reader.h for the rules every read follows.
 */
#include "bytes/wire_reader.h"

namespace common {

bool Reader::raw(std::size_t n, ByteView &out)
{
    if (failed_ || n > data_.size() - pos_)
        return fail();
    out = data_.subspan(pos_, n);
    pos_ += n;
    return true;
}

bool Reader::u8(std::uint8_t &out)
{
    ByteView b;
    if (!raw(1, b))
        return false;
    out = b[0];
    return true;
}

bool Reader::u32(std::uint32_t &out)
{
    ByteView b;
    if (!raw(4, b))
        return false;
    out = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    return true;
}

bool Reader::u64(std::uint64_t &out)
{
    std::uint32_t hi, lo;
    if (!u32(hi) || !u32(lo))
        return false;
    out = (std::uint64_t{hi} << 32) | lo;
    return true;
}

bool Reader::boolean(bool &out)
{
    std::uint8_t b;
    if (!u8(b))
        return false;
    out = b != 0;
    return true;
}

bool Reader::string(ByteView &out, std::size_t max)
{
    std::uint32_t len;
    if (!u32(len))
        return false;
    if (len > max)
        return fail();
    return raw(len, out);
}

bool Reader::text(std::string_view &out, std::size_t max)
{
    ByteView b;
    if (!string(b, max))
        return false;
    out = asText(b);
    return true;
}

bool Reader::name(std::string &out, std::size_t max)
{
    std::string_view t;
    if (!text(t, max))
        return false;
    if (t.find('\0') != std::string_view::npos)
        return fail();
    out.assign(t);
    return true;
}

bool splitNameList(std::string_view all, std::vector<std::string> &out)
{
    out.clear();
    if (all.size() > kMaxNameListLength || all.find('\0') != std::string_view::npos)
        return false;
    if (all.empty())
        return true;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = all.find(',', start);
        std::size_t end = comma == std::string_view::npos ? all.size() : comma;
        if (end == start || end - start > kMaxNameLength)
            return false;
        out.emplace_back(all.substr(start, end - start));
        if (comma == std::string_view::npos)
            return true;
        start = comma + 1;
    }
}

bool Reader::nameList(std::vector<std::string> &out)
{
    std::string_view all;
    if (!text(all, kMaxNameListLength))
        return false;
    return splitNameList(all, out) || fail();
}

bool Reader::mpint(ByteView &out)
{
    ByteView b;
    if (!string(b))
        return false;
    if (!b.empty()) {
        if (b[0] & 0x80)
            return fail(); // negative
        if (b[0] == 0 && (b.size() == 1 || !(b[1] & 0x80)))
            return fail(); // redundant zero
    }
    out = b.empty() || b[0] != 0 ? b : b.subspan(1);
    return true;
}

} // namespace common
