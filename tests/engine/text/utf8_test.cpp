/*
 * UTF-8 decoding outcomes from a BinarySource, encoding into sinks, and a differential check
 * against python3's strict decoder over every short sequence drawn from an alphabet of
 * boundary bytes, plus the whole code space in both directions.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/marshal.h"
#include "base/memory.h"
#include "base/strbuf.h"

namespace {

struct decoded {
    uint32_t cp;
    decode_utf8_failure kind;
    bool operator==(const decoded &) const = default;
};

std::ostream &operator<<(std::ostream &os, const decoded &d)
{
    return os << "{U+" << std::hex << d.cp << std::dec << ", " << d.kind << "}";
}

/* Decodes until the source is empty. */
std::vector<decoded> decodeAll(const std::string &bytes)
{
    BinarySource src[1];
    BinarySource_init(src, bytes.data(), bytes.size());
    std::vector<decoded> out;
    while (get_avail(src) > 0) {
        decoded d;
        d.cp = decode_utf8(src, &d.kind);
        out.push_back(d);
    }
    return out;
}

TEST(Utf8Decode, OutcomeTable)
{
    constexpr uint32_t R = 0xFFFD;
    struct Case {
        std::string bytes;
        std::vector<decoded> expected;
    };
    const std::vector<Case> cases = {
        {"A", {{0x41, DUTF8_SUCCESS}}},
        {std::string("\0", 1), {{0, DUTF8_SUCCESS}}},
        {"\xC3\xA9", {{0xE9, DUTF8_SUCCESS}}},
        {"\xDF\xBF", {{0x7FF, DUTF8_SUCCESS}}},
        {"\xE0\xA0\x80", {{0x800, DUTF8_SUCCESS}}},
        {"\xED\x9F\xBF", {{0xD7FF, DUTF8_SUCCESS}}},
        {"\xEE\x80\x80", {{0xE000, DUTF8_SUCCESS}}},
        {"\xEF\xBF\xBD", {{0xFFFD, DUTF8_SUCCESS}}},
        {"\xF4\x8F\xBF\xBF", {{0x10FFFF, DUTF8_SUCCESS}}},
        {"\xBF", {{R, DUTF8_SPURIOUS_CONTINUATION}}},
        {"\x80\x41", {{R, DUTF8_SPURIOUS_CONTINUATION}, {0x41, DUTF8_SUCCESS}}},
        {"\xFE", {{R, DUTF8_ILLEGAL_BYTE}}},
        {"\xFF\xC3\xA9", {{R, DUTF8_ILLEGAL_BYTE}, {0xE9, DUTF8_SUCCESS}}},
        {"\xE2\x82", {{R, DUTF8_E_OUT_OF_DATA}}},
        {"\xF0", {{R, DUTF8_E_OUT_OF_DATA}}},
        // The interrupting byte is not consumed: it is the next character.
        {"\xE2\x82"
         "A",
         {{R, DUTF8_TRUNCATED_SEQUENCE}, {0x41, DUTF8_SUCCESS}}},
        {"\xC2\xC3\xA9", {{R, DUTF8_TRUNCATED_SEQUENCE}, {0xE9, DUTF8_SUCCESS}}},
        {"\xF0\x90\xFE", {{R, DUTF8_TRUNCATED_SEQUENCE}, {R, DUTF8_ILLEGAL_BYTE}}},
        {"\xC0\xAF", {{R, DUTF8_OVERLONG_ENCODING}}},
        {"\xC1\xBF", {{R, DUTF8_OVERLONG_ENCODING}}},
        {"\xE0\x9F\xBF", {{R, DUTF8_OVERLONG_ENCODING}}},
        {"\xF0\x8F\xBF\xBF", {{R, DUTF8_OVERLONG_ENCODING}}},
        {"\xF8\x80\x80\x80\x80", {{R, DUTF8_OVERLONG_ENCODING}}},
        {"\xED\xA0\x80", {{R, DUTF8_ENCODED_SURROGATE}}},
        {"\xED\xBF\xBF", {{R, DUTF8_ENCODED_SURROGATE}}},
        {"\xF4\x90\x80\x80", {{R, DUTF8_CODE_POINT_TOO_BIG}}},
        {"\xF7\xBF\xBF\xBF", {{R, DUTF8_CODE_POINT_TOO_BIG}}},
        {"\xF8\x88\x80\x80\x80", {{R, DUTF8_CODE_POINT_TOO_BIG}}},
        {"\xFC\x84\x80\x80\x80\x80", {{R, DUTF8_CODE_POINT_TOO_BIG}}},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", {{R, DUTF8_CODE_POINT_TOO_BIG}}},
    };
    for (const Case &c : cases) {
        std::ostringstream hex;
        for (unsigned char b : c.bytes)
            hex << std::hex << unsigned(b) << ' ';
        EXPECT_EQ(decodeAll(c.bytes), c.expected) << "bytes " << hex.str();
    }
}

TEST(Utf8Decode, ExhaustedOrFailedSourceGivesZero)
{
    BinarySource src[1];
    BinarySource_init(src, "", 0);
    decode_utf8_failure kind = DUTF8_ILLEGAL_BYTE;
    EXPECT_EQ(decode_utf8(src, &kind), 0u);
    EXPECT_EQ(kind, DUTF8_SUCCESS);

    BinarySource_init(src, "AB", 2);
    get_uint32(src); // fails: sets the sticky error
    ASSERT_TRUE(get_err(src));
    EXPECT_EQ(decode_utf8(src, &kind), 0u);
    EXPECT_EQ(kind, DUTF8_SUCCESS);

    BinarySource_init(src, "\xFF", 1);
    EXPECT_EQ(decode_utf8(src, nullptr), 0xFFFDu); // the kind is optional
}

TEST(Utf8Decode, ErrorStringsFollowTheKinds)
{
    EXPECT_STREQ(decode_utf8_error_strings[DUTF8_SUCCESS], "success");
    EXPECT_STREQ(decode_utf8_error_strings[DUTF8_TRUNCATED_SEQUENCE],
                 "multibyte encoding interrupted by non-continuation byte");
    EXPECT_STREQ(decode_utf8_error_strings[DUTF8_CODE_POINT_TOO_BIG], "code point outside the Unicode range");
}

std::string utf8Of(uint32_t cp)
{
    strbuf *sb = strbuf_new();
    BinarySink_put_utf8_char(BinarySink_UPCAST(sb), cp);
    std::string out(sb->text, sb->len);
    strbuf_free(sb);
    return out;
}

TEST(Utf8Encode, LengthBoundaries)
{
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {0x00, std::string("\0", 1)},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto &[cp, bytes] : cases)
        EXPECT_EQ(utf8Of(cp), bytes) << std::hex << "U+" << cp;
}

TEST(Utf8EncodeDeathTest, ValueBeyondUnicodeIsFatal) { EXPECT_DEATH(utf8Of(0x110000), "ch <= 0x10FFFF"); }

TEST(Utf8Encode, WideStringReplacesSurrogates)
{
    const uint32_t ws[] = {0x41, 0xD800, 0xE9, 0};
    char *s = encode_wide_string_as_utf8(ws);
    EXPECT_STREQ(s, "A\xEF\xBF\xBD\xC3\xA9");
    sfree(s);

    const uint32_t empty[] = {0};
    s = encode_wide_string_as_utf8(empty);
    EXPECT_STREQ(s, "");
    sfree(s);
}

/* Runs a python3 program with one argument and returns its standard output. */
std::string runPython(const std::string &program, const std::string &arg)
{
    char dir[] = "/tmp/utf8XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(dir) + "/oracle.py";
    const std::string output = std::string(dir) + "/out";
    std::ofstream(script) << program;
    const std::string command = "/usr/bin/python3 '" + script + "' '" + arg + "' > '" + output + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(output, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::filesystem::remove_all(dir);
    return text.str();
}

TEST(Utf8Oracle, EveryScalarValueMatchesPython)
{
    const std::string python_bytes =
        runPython("import sys\n"
                  "text = ''.join(chr(c) for c in range(0x110000) if not 0xD800 <= c <= 0xDFFF)\n"
                  "sys.stdout.buffer.write(text.encode('utf-8', 'strict'))\n",
                  "");

    strbuf *sb = strbuf_new();
    for (uint32_t cp = 0; cp <= 0x10FFFF; cp++)
        if (cp < 0xD800 || cp > 0xDFFF)
            BinarySink_put_utf8_char(BinarySink_UPCAST(sb), cp);
    ASSERT_EQ(std::string(sb->text, sb->len), python_bytes);
    strbuf_free(sb);

    BinarySource src[1];
    BinarySource_init(src, python_bytes.data(), python_bytes.size());
    uint32_t expected = 0;
    while (get_avail(src) > 0) {
        decode_utf8_failure kind;
        const uint32_t cp = decode_utf8(src, &kind);
        ASSERT_EQ(kind, DUTF8_SUCCESS) << std::hex << "near U+" << expected;
        ASSERT_EQ(cp, expected);
        expected = expected == 0xD7FF ? 0xE000 : expected + 1;
    }
    EXPECT_EQ(expected, 0x110000u);
}

/*
 * Every sequence of one to four bytes from an alphabet of boundary bytes: the decoder must
 * accept exactly what python3's strict decoder accepts, with the same code points.
 */
TEST(Utf8Oracle, ShortSequencesAgreeWithStrictDecoder)
{
    const unsigned char alphabet[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                      0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1,
                                      0xF4, 0xF5, 0xF7, 0xF8, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
    std::vector<std::string> sequences;
    std::vector<std::string> frontier = {""};
    for (int length = 1; length <= 4; length++) {
        std::vector<std::string> next;
        for (const std::string &prefix : frontier)
            for (unsigned char b : alphabet)
                next.push_back(prefix + char(b));
        sequences.insert(sequences.end(), next.begin(), next.end());
        frontier = std::move(next);
    }

    char path[] = "/tmp/utf8seqXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string &s : sequences) {
            for (unsigned char b : s) {
                char hex[3];
                snprintf(hex, sizeof(hex), "%02x", b);
                out << hex;
            }
            out << '\n';
        }
    }
    close(fd);
    // One line per sequence: its code points in hex, or "x" when strict decoding fails.
    const std::string python =
        runPython("import sys\n"
                  "out = []\n"
                  "for line in open(sys.argv[1]):\n"
                  "    try:\n"
                  "        text = bytes.fromhex(line.strip()).decode('utf-8', 'strict')\n"
                  "        out.append(' '.join('%x' % ord(c) for c in text))\n"
                  "    except UnicodeDecodeError:\n"
                  "        out.append('x')\n"
                  "sys.stdout.write('\\n'.join(out) + '\\n')\n",
                  path);
    unlink(path);

    std::istringstream lines(python);
    size_t checked = 0;
    for (const std::string &s : sequences) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        std::ostringstream ours;
        bool valid = true;
        for (const decoded &d : decodeAll(s)) {
            valid = valid && d.kind == DUTF8_SUCCESS;
            ours << (ours.tellp() > 0 ? " " : "") << std::hex << d.cp;
        }
        const std::string got = valid ? ours.str() : "x";
        ASSERT_EQ(got, expected) << "sequence " << checked;
        checked++;
    }
    EXPECT_EQ(checked, sequences.size());
}

} // namespace
