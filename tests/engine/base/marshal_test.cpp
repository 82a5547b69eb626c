// Wire forms written through BinarySink and read back through BinarySource, the sticky error
// state of the readers, and the three plain sinks.
#include "base/marshal.h"

#include "base/sinks.h"
#include "base/strbuf.h"
#include "base_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Marshal, IntegersAreBigEndian)
{
    strbuf *sb = strbuf_new();
    put_uint16(sb, 0x1234);
    put_uint32(sb, 1);
    put_uint64(sb, 2);
    put_byte(sb, 0xFE);
    put_bool(sb, true);
    put_bool(sb, false);
    EXPECT_EQ(str(ptrlen_from_strbuf(sb)), std::string("\x12\x34\0\0\0\x01\0\0\0\0\0\0\0\x02\xFE\x01\0", 17));

    BinarySource src[1];
    BinarySource_init(src, sb->text, sb->len);
    EXPECT_EQ(get_uint16(src), 0x1234u);
    EXPECT_EQ(get_uint32(src), 1u);
    EXPECT_EQ(get_uint64(src), 2u);
    EXPECT_EQ(get_byte(src), 0xFE);
    EXPECT_TRUE(get_bool(src));
    EXPECT_FALSE(get_bool(src));
    EXPECT_EQ(get_avail(src), 0u);
    EXPECT_EQ(get_err(src), BSE_NO_ERROR);
    strbuf_free(sb);
}

TEST(Marshal, StringFormsRoundTrip)
{
    strbuf *sb = strbuf_new();
    put_string(sb, "abc", 3);
    put_stringz(sb, "");
    put_stringpl(sb, PTRLEN_LITERAL("xy"));
    put_stringsb(sb, strbuf_dup(PTRLEN_LITERAL("inner")));
    put_asciz(sb, "nul");
    EXPECT_TRUE(put_pstring(sb, "pp"));
    put_padding(sb, 40, 'z');
    put_fmt(sb, "%d-%s", 42, "end");
    EXPECT_EQ(str(ptrlen_from_strbuf(sb)).substr(0, 7), std::string("\0\0\0\x03"
                                                                    "abc",
                                                                    7));

    BinarySource src[1];
    BinarySource_init_pl(src, ptrlen_from_strbuf(sb));
    EXPECT_EQ(str(get_string(src)), "abc");
    EXPECT_EQ(str(get_string(src)), "");
    EXPECT_EQ(str(get_string(src)), "xy");
    EXPECT_EQ(str(get_string(src)), "inner");
    EXPECT_STREQ(get_asciz(src), "nul");
    EXPECT_EQ(str(get_pstring(src)), "pp");
    EXPECT_EQ(str(get_data(src, 40)), std::string(40, 'z'));
    EXPECT_EQ(str(get_data(src, get_avail(src))), "42-end");
    EXPECT_EQ(get_err(src), BSE_NO_ERROR);
    strbuf_free(sb);
}

TEST(Marshal, PstringRefusesLongStrings)
{
    strbuf *sb = strbuf_new();
    EXPECT_FALSE(put_pstring(sb, std::string(300, 'a').c_str()));
    EXPECT_FALSE(put_pstring(sb, std::string(256, 'a').c_str()));
    EXPECT_EQ(sb->len, 0u);
    EXPECT_TRUE(put_pstring(sb, std::string(255, 'a').c_str()));
    EXPECT_EQ(sb->len, 256u);
    strbuf_free(sb);
}

// Each row: the source bytes, a read that runs short, and where the position must be left.
TEST(Marshal, ShortReadsSetTheStickyError)
{
    struct Case {
        const char *name;
        std::string data;
        void (*read)(BinarySource *src);
        size_t pos_after;
    };
    const std::vector<Case> cases = {
        {"uint32 from 3 bytes", std::string("\1\2\3", 3),
         [](BinarySource *s) { EXPECT_EQ(get_uint32(s), 0u); }, 0},
        {"uint16 from 1 byte", "\1", [](BinarySource *s) { EXPECT_EQ(get_uint16(s), 0u); }, 0},
        {"uint64 from 7 bytes", std::string(7, '\1'), [](BinarySource *s) { EXPECT_EQ(get_uint64(s), 0u); },
         0},
        {"byte from nothing", "", [](BinarySource *s) { EXPECT_EQ(get_byte(s), 0); }, 0},
        {"data beyond the end", "abc", [](BinarySource *s) { EXPECT_EQ(get_data(s, 4).len, 0u); }, 0},
        {"string length 10 with 5 bytes",
         std::string("\0\0\0\x0a"
                     "abcde",
                     9),
         [](BinarySource *s) { EXPECT_EQ(get_string(s).len, 0u); }, 4},
        {"string without a full length", std::string("\0\0\0", 3),
         [](BinarySource *s) { EXPECT_EQ(get_string(s).len, 0u); }, 0},
        {"pstring length 9 with 2 bytes",
         "\x09"
         "ab",
         [](BinarySource *s) { EXPECT_EQ(get_pstring(s).len, 0u); }, 1},
        {"asciz without a NUL", "abc", [](BinarySource *s) { EXPECT_STREQ(get_asciz(s), ""); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BinarySource src[1];
        BinarySource_init(src, c.data.data(), c.data.size());
        c.read(src);
        EXPECT_EQ(get_err(src), BSE_OUT_OF_DATA);
        EXPECT_EQ(src->pos, c.pos_after);

        // Sticky: even a read that would fit now gives its empty result and moves nothing.
        const size_t pos = src->pos;
        EXPECT_EQ(get_data(src, 0).len, 0u);
        EXPECT_EQ(get_byte(src), 0);
        EXPECT_STREQ(get_asciz(src), "");
        EXPECT_EQ(src->pos, pos);
        EXPECT_EQ(get_err(src), BSE_OUT_OF_DATA);
    }
}

TEST(Marshal, RewindClearsTheError)
{
    BinarySource src[1];
    BinarySource_init(src, "\x41\x42\x43", 3);
    EXPECT_EQ(get_uint32(src), 0u);
    EXPECT_EQ(get_byte(src), 0); // available, but the error sticks
    BinarySource_REWIND_TO(src, 0);
    EXPECT_EQ(get_err(src), BSE_NO_ERROR);
    EXPECT_EQ(get_byte(src), 0x41);

    BinarySource_REWIND_TO(src, 4); // past the end
    EXPECT_EQ(src->pos, 3u);
    EXPECT_EQ(get_err(src), BSE_OUT_OF_DATA);
}

TEST(Marshal, CharacterRunsAndLines)
{
    BinarySource src[1];
    BinarySource_init(src, "  ab cd", 7);
    EXPECT_EQ(str(get_chars(src, " ")), "  ");
    EXPECT_EQ(str(get_nonchars(src, " ")), "ab");
    EXPECT_EQ(get_err(src), BSE_NO_ERROR);
    EXPECT_EQ(str(get_chars(src, " ")), " ");
    EXPECT_EQ(str(get_nonchars(src, " ")), "cd"); // the run reaches the end
    EXPECT_EQ(get_err(src), BSE_OUT_OF_DATA);

    const std::string text = "one\r\ntwo\nthree\r";
    BinarySource_init(src, text.data(), text.size());
    EXPECT_EQ(str(get_chomped_line(src)), "one");
    EXPECT_EQ(str(get_chomped_line(src)), "two");
    EXPECT_EQ(str(get_chomped_line(src)), "three\r"); // no line feed: nothing to chomp
    EXPECT_EQ(str(get_chomped_line(src)), "");
    EXPECT_EQ(get_err(src), BSE_NO_ERROR);
}

TEST(Marshal, BufferSinkCutsAndFlagsOverflow)
{
    char buf[4] = {};
    buffer_sink sink[1];
    buffer_sink_init(sink, buf, sizeof buf);
    put_data(sink, "abcdef", 6);
    EXPECT_TRUE(sink->overflowed);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(sink->space, 0u);

    buffer_sink_init(sink, buf, sizeof buf);
    put_fmt(sink, "%s", "xy");
    EXPECT_FALSE(sink->overflowed);
    EXPECT_EQ(std::string(buf, 2), "xy");
}

TEST(Marshal, BufchainAndStdioSinks)
{
    bufchain ch;
    bufchain_init(&ch);
    bufchain_sink bsink[1];
    bufchain_sink_init(bsink, &ch);
    put_uint32(bsink, 0x01020304);
    put_fmt(bsink, "%05d", 7);
    char out[9];
    bufchain_fetch(&ch, out, 9);
    EXPECT_EQ(std::string(out, 9), std::string("\1\2\3\4"
                                               "00007",
                                               9));
    bufchain_clear(&ch);

    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    stdio_sink ssink[1];
    stdio_sink_init(ssink, fp);
    put_stringz(ssink, "hi");
    rewind(fp);
    char got[6];
    ASSERT_EQ(fread(got, 1, 6, fp), 6u);
    EXPECT_EQ(std::string(got, 6), std::string("\0\0\0\x02"
                                               "hi",
                                               6));
    fclose(fp);
}

TEST(MarshalDeathTest, StringsTooLongForTheLengthFieldAreFatal)
{
    strbuf *sb = strbuf_new();
    EXPECT_DEATH(put_string(sb, "", size_t(1) << 32), "\\(len >> 31\\) < 2");
    strbuf_free(sb);
}
