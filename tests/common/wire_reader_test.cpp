/*
 * The checked reader and the writer: each refusal rule on a table of hostile encodings, and the
 * canonical mpint form both ways.
 */
#include <gtest/gtest.h>

#include "bytes/wire_reader.h"
#include "bytes/wire_writer.h"

namespace {

using common::Bytes;
using common::ByteView;
using common::Reader;

Bytes hex(std::string_view h)
{
    Bytes out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}

struct Case {
    const char *what;
    const char *bytes;
    bool (*read)(Reader &);
    bool ok;
};

bool readString(Reader &r)
{
    ByteView v;
    return r.string(v) && r.done();
}
bool readCapped(Reader &r)
{
    ByteView v;
    return r.string(v, 3) && r.done();
}
bool readName(Reader &r)
{
    std::string n;
    return r.name(n) && r.done();
}
bool readList(Reader &r)
{
    std::vector<std::string> l;
    return r.nameList(l) && r.done();
}
bool readMpint(Reader &r)
{
    ByteView v;
    return r.mpint(v) && r.done();
}
bool readU32(Reader &r)
{
    uint32_t v;
    return r.u32(v) && r.done();
}

const Case kCases[] = {
    {"string fits", "00000002abcd", readString, true},
    {"string longer than what remains", "00000003abcd", readString, false},
    {"huge length does not wrap", "ffffffffab", readString, false},
    {"trailing byte refused", "00000001abcd", readString, false},
    {"string over its cap", "00000004abcdef01", readCapped, false},
    {"name with NUL", "00000003610062", readName, false},
    {"name list", "00000007612c622c636363", readList, true},
    {"name list with empty name", "00000004612c2c62", readList, false},
    {"name list ending in comma", "00000002612c", readList, false},
    {"empty name list", "00000000", readList, true},
    {"mpint zero", "00000000", readMpint, true},
    {"mpint positive with needed zero", "0000000200ff", readMpint, true},
    {"mpint negative", "00000001ff", readMpint, false},
    {"mpint redundant zero", "00000002007f", readMpint, false},
    {"mpint lone zero byte", "0000000100", readMpint, false},
    {"short u32", "000001", readU32, false},
};

TEST(Wire, ReaderRefusesWhatDoesNotFit)
{
    for (const auto &c : kCases) {
        Bytes b = hex(c.bytes);
        Reader r(b);
        EXPECT_EQ(c.read(r), c.ok) << c.what;
    }
}

TEST(Wire, FailedReaderStaysFailed)
{
    Bytes b = hex("00000009ab00000001");
    Reader r(b);
    ByteView v;
    EXPECT_FALSE(r.string(v));
    uint32_t n;
    EXPECT_FALSE(r.u32(n));
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Wire, MpintRoundTripsCanonically)
{
    struct {
        const char *magnitude, *wire;
    } cases[] = {{"", "00000000"},
                 {"0000", "00000000"},
                 {"7f", "000000017f"},
                 {"80", "000000020080"},
                 {"00ff01", "0000000300ff01"}};
    for (const auto &c : cases) {
        Bytes out;
        common::Writer w(out);
        Bytes mag = hex(c.magnitude);
        w.mpint(mag);
        EXPECT_EQ(out, hex(c.wire)) << c.magnitude;
        Reader r(out);
        ByteView back;
        ASSERT_TRUE(r.mpint(back));
        size_t skip = 0;
        while (skip < mag.size() && mag[skip] == 0)
            skip++;
        EXPECT_EQ(Bytes(back.begin(), back.end()), Bytes(mag.begin() + static_cast<long>(skip), mag.end()));
    }
}

} // namespace
