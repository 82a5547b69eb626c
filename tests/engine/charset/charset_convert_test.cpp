/*
 * The converters: the UTF-8 reader and writer (split sequences, overlongs, surrogates, long
 * forms), error replacement, and the rule that a unit whose output does not fit is not consumed.
 * python3's UTF-8 codec is the oracle for every Unicode scalar value.
 */
#include "charset/charset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Points = std::vector<uint32_t>;

struct Decoded {
    Points points;
    int unconsumed;
};

/* errstr: nullptr for U+FFFD, otherwise the replacement (possibly empty). */
Decoded decode(int cs, const std::string &bytes, charset_state *state = nullptr,
               const Points *errstr = nullptr, int outlen = 64)
{
    Points out(outlen + 8, 0xDEAD);
    const char *in = bytes.data();
    int inlen = static_cast<int>(bytes.size());
    static const uint32_t no_points[1] = {0}; /* an empty vector's data() may be null */
    const uint32_t *err = !errstr ? nullptr : errstr->empty() ? no_points : errstr->data();
    int n = charset_to_unicode(&in, &inlen, out.data(), outlen, cs, state, err,
                               errstr ? static_cast<int>(errstr->size()) : 0);
    EXPECT_EQ(in, bytes.data() + (bytes.size() - inlen));
    out.resize(n);
    return {out, inlen};
}

struct Encoded {
    std::string bytes;
    int unconsumed;
};

Encoded encode(int cs, const Points &points, const std::string &errstr = "?", int outlen = 64)
{
    std::string out(outlen + 8, '\0');
    const uint32_t *in = points.data();
    int inlen = static_cast<int>(points.size());
    int n = charset_from_unicode(&in, &inlen, out.data(), outlen, cs, nullptr, errstr.data(),
                                 static_cast<int>(errstr.size()));
    EXPECT_EQ(in, points.data() + (points.size() - inlen));
    out.resize(n);
    return {out, inlen};
}

} // namespace

TEST(CharsetUtf8, DecodesEachFormAndRejectsInvalidOnes)
{
    struct Case {
        std::string bytes;
        Points expected;
    };
    const Case cases[] = {
        {"A", {0x41}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xF4\x90\x80\x80", {0x110000}}, /* beyond Unicode, still a value */
        {"\xF8\x88\x80\x80\x80", {0x200000}},
        {"\xFC\x84\x80\x80\x80\x80", {0x4000000}},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}},
        {"\xED\x9F\xBF", {0xD7FF}},
        {"\xEE\x80\x80", {0xE000}},
        {"\xC3\x28", {0xFFFD, 0x28}}, /* interrupted by ASCII */
        {"\xE2\xC3\xA9", {0xFFFD, 0xE9}}, /* interrupted by a new lead byte */
        {"\xE2\x82\xFE", {0xFFFD, 0xFFFD}}, /* interrupted by FE */
        {"\xED\xA0\x80", {0xFFFD}}, /* surrogates */
        {"\xED\xBF\xBF", {0xFFFD}},
        {"\xEF\xBF\xBF", {0xFFFD}}, /* U+FFFF, U+FFFE */
        {"\xEF\xBF\xBE", {0xFFFD}},
        {"\xC0\xAF", {0xFFFD}}, /* overlongs of every length */
        {"\xC1\xBF", {0xFFFD}},
        {"\xE0\x9F\xBF", {0xFFFD}},
        {"\xF0\x8F\xBF\xBF", {0xFFFD}},
        {"\xF8\x87\xBF\xBF\xBF", {0xFFFD}},
        {"\xFC\x83\xBF\xBF\xBF\xBF", {0xFFFD}},
        {"\x80", {0xFFFD}}, /* stray continuation */
        {"\xFE\xFF", {0xFFFD, 0xFFFD}},
        {"\xE2\x82", {}}, /* pending at the end: nothing yet */
    };
    for (const Case &c : cases) {
        Decoded d = decode(CS_UTF8, c.bytes);
        EXPECT_EQ(d.points, c.expected) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.unconsumed, 0);
    }
}

TEST(CharsetUtf8, SplitSequencesWaitInTheCallersState)
{
    charset_state state = CHARSET_INIT_STATE;
    EXPECT_EQ(decode(CS_UTF8, "\xE2\x82", &state).points, Points{});
    EXPECT_NE(state.s0, 0u);
    EXPECT_EQ(decode(CS_UTF8, "\xAC", &state).points, Points{0x20AC});
    EXPECT_EQ(state.s0, 0u);

    /* Without a kept state the tail is a stray continuation. */
    EXPECT_EQ(decode(CS_UTF8, "\xE2\x82").points, Points{});
    EXPECT_EQ(decode(CS_UTF8, "\xAC").points, Points{0xFFFD});

    /* Byte-at-a-time decoding of a mixed string equals decoding it whole. */
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFC\x84\x80\x80\x80\x80\x80z";
    Points whole = decode(CS_UTF8, text).points;
    Points pieces;
    state = CHARSET_INIT_STATE;
    for (char ch : text) {
        Points p = decode(CS_UTF8, std::string(1, ch), &state).points;
        pieces.insert(pieces.end(), p.begin(), p.end());
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(whole, (Points{'a', 0xE9, 0x20AC, 0x1F600, 0x4000000, 0xFFFD, 'z'}));
}

TEST(CharsetConvert, ErrorsBecomeTheReplacementString)
{
    const Points two = {'<', '>'};
    const Points empty;
    EXPECT_EQ(decode(CS_CP1252, "\x81").points, Points{0xFFFD});
    EXPECT_EQ(decode(CS_CP1252, "\x81", nullptr, &empty).points, Points{});
    EXPECT_EQ(decode(CS_CP1252,
                     "a\x81"
                     "b",
                     nullptr, &two)
                  .points,
              (Points{'a', '<', '>', 'b'}));
    EXPECT_EQ(decode(CS_UTF8, "\xC3(", nullptr, &two).points, (Points{'<', '>', '('}));

    EXPECT_EQ(encode(CS_ISO8859_1, {0xE9, 0x4E00, 'x'}).bytes, "\xE9?x");
    EXPECT_EQ(encode(CS_ISO8859_1, {0x4E00}, "").bytes, "");
    EXPECT_EQ(encode(CS_ISO8859_15, {0x20AC}).bytes, "\xA4");
    EXPECT_EQ(encode(CS_ISO8859_1, {0x20AC}, "[?]").bytes, "[?]");
    EXPECT_EQ(encode(CS_ISO8859_1_X11, {0x20}).bytes, " ");
}

TEST(CharsetUtf8, EncodesEachFormAndRefusesNonCharacters)
{
    struct Case {
        uint32_t cp;
        std::string bytes;
    };
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {0xD800, "?"},
        {0xDFFF, "?"},
        {0xFFFE, "?"},
        {0xFFFF, "?"},
        {0x80000000, "?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(encode(CS_UTF8, {c.cp}).bytes, c.bytes) << std::hex << c.cp;
}

TEST(CharsetConvert, AUnitThatDoesNotFitIsLeftWhole)
{
    const std::string ascii(1000, 'a');
    Decoded d = decode(CS_UTF8, ascii, nullptr, nullptr, 100);
    EXPECT_EQ(d.points.size(), 100u);
    EXPECT_EQ(d.unconsumed, 900);

    /* E2 waits; 'A' then needs room for U+FFFD and 'A' together. */
    charset_state state = CHARSET_INIT_STATE;
    d = decode(CS_UTF8,
               "\xE2"
               "A",
               &state, nullptr, 1);
    EXPECT_EQ(d.points, Points{});
    EXPECT_EQ(d.unconsumed, 1);
    charset_state before = state;
    EXPECT_NE(before.s0, 0u);
    d = decode(CS_UTF8, "A", &state, nullptr, 2);
    EXPECT_EQ(d.points, (Points{0xFFFD, 'A'}));
    EXPECT_EQ(state.s0, 0u);

    /* A replacement longer than the room left is not split either. */
    const Points three = {'1', '2', '3'};
    d = decode(CS_CP1252, "x\x81", nullptr, &three, 3);
    EXPECT_EQ(d.points, Points{'x'});
    EXPECT_EQ(d.unconsumed, 1);

    Encoded e = encode(CS_UTF8, {0x1F600}, "?", 3);
    EXPECT_EQ(e.bytes, "");
    EXPECT_EQ(e.unconsumed, 1);
    e = encode(CS_UTF8, {'a', 0x1F600}, "?", 4);
    EXPECT_EQ(e.bytes, "a");
    EXPECT_EQ(e.unconsumed, 1);
    e = encode(CS_ISO8859_1, {'a', 0x4E00}, "[?]", 3);
    EXPECT_EQ(e.bytes, "a");
    EXPECT_EQ(e.unconsumed, 1);
}

TEST(CharsetUtf8, AgreesWithPythonOnEveryScalarValue)
{
    /* python writes every scalar value except U+FFFE and U+FFFF, which this codec refuses. */
    const char *script = "import sys; sys.stdout.buffer.write(''.join(chr(c) for c in range(0x110000)"
                         " if not (0xD800 <= c <= 0xDFFF or c in (0xFFFE, 0xFFFF))).encode('utf-8'))";
    std::string command = std::string("/usr/bin/python3 -c \"") + script + "\"";
    std::string bytes;
    FILE *p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        bytes.append(buf, n);
    ASSERT_EQ(pclose(p), 0);

    Points expected;
    for (uint32_t c = 0; c < 0x110000; c++) {
        if (!(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF)
            expected.push_back(c);
    }

    Points decoded(expected.size() + 1);
    const char *in = bytes.data();
    int inlen = static_cast<int>(bytes.size());
    int count = charset_to_unicode(&in, &inlen, decoded.data(), static_cast<int>(decoded.size()), CS_UTF8,
                                   nullptr, nullptr, 0);
    decoded.resize(count);
    EXPECT_EQ(inlen, 0);
    EXPECT_TRUE(decoded == expected);

    std::string encoded(bytes.size() + 1, '\0');
    const uint32_t *cin = expected.data();
    int cinlen = static_cast<int>(expected.size());
    int written = charset_from_unicode(&cin, &cinlen, encoded.data(), static_cast<int>(encoded.size()),
                                       CS_UTF8, nullptr, "", 0);
    encoded.resize(written);
    EXPECT_TRUE(encoded == bytes);
}
