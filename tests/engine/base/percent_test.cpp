// Percent coding: which bytes are escaped, decoding of valid and broken escapes, and the
// stream form writing the same text as the strbuf form.
#include "base/percent.h"

#include "base_test_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(Percent, EncodeTable)
{
    struct Case {
        std::string in;
        const char *badchars;
        std::string out;
    };
    const Case cases[] = {
        {std::string("A%\n\xE2 ", 5), " ", "A%25%0A%E2%20"},
        {std::string("A%\n\xE2 ", 5), nullptr, "A%25%0A%E2 "},
        {std::string("\0\x1F\x7F\x80\xFF", 5), nullptr, "%00%1F\x7F%80%FF"},
        {"a=b;c", "=;", "a%3Db%3Bc"},
        {"Default Settings", " ", "Default%20Settings"},
        {"", " ", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(take(percent_encode_sb(pl(c.in), c.badchars)), c.out) << c.out;
        EXPECT_EQ(take(percent_decode_sb(pl(c.out))), c.in) << c.out;
    }
}

TEST(Percent, DecodeLeavesBrokenEscapesAlone)
{
    struct Case {
        const char *in, *out;
    };
    const Case cases[] = {
        {"%41%6a", "Aj"}, {"%4", "%4"},     {"x%", "x%"},     {"%G1", "%G1"},
        {"%%41", "%A"},   {"%4%41", "%4A"}, {"%zz%", "%zz%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(take(percent_decode_sb(ptrlen_from_asciz(c.in))), c.out) << c.in;
}

TEST(Percent, StreamFormsWriteTheSameBytes)
{
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    percent_encode_fp(fp, PTRLEN_LITERAL("a b%"), " ");
    percent_decode_fp(fp, PTRLEN_LITERAL("|%41%"));
    rewind(fp);
    char buf[64] = {};
    const size_t n = fread(buf, 1, sizeof buf, fp);
    EXPECT_EQ(std::string(buf, n), "a%20b%25|A%");
    fclose(fp);
}
