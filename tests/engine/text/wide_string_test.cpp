/*
 * Whole-string code-page conversions: the closing 0 of wide strings, the reported counts,
 * embedded NULs in the counted forms and the replacement for unencodable code points.
 */
#include "text/wide_string.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/memory.h"
#include "charset/charset.h"
#include "charset/line_charset.h"

namespace {

std::vector<uint32_t> wideUntilZero(const uint32_t *ws)
{
    std::vector<uint32_t> out;
    while (*ws)
        out.push_back(*ws++);
    return out;
}

TEST(WideString, BytesToWide)
{
    uint32_t *ws = dup_mb_to_wc(CS_UTF8, "A\xC3\xA9\xE4\xB8\x80");
    EXPECT_EQ(wideUntilZero(ws), (std::vector<uint32_t>{0x41, 0xE9, 0x4E00}));
    sfree(ws);

    ws = dup_mb_to_wc(CS_UTF8, "");
    EXPECT_EQ(ws[0], 0u);
    sfree(ws);

    size_t count = 99;
    ws = dup_mb_to_wc_c(CS_ISO8859_1, "a\0\xE9", 3, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(ws[0], 0x61u);
    EXPECT_EQ(ws[1], 0u); // an embedded NUL is converted, not a terminator
    EXPECT_EQ(ws[2], 0xE9u);
    EXPECT_EQ(ws[3], 0u);
    sfree(ws);

    ws = dup_mb_to_wc(CP_FONT, "A");
    EXPECT_EQ(wideUntilZero(ws), (std::vector<uint32_t>{0xD841}));
    sfree(ws);
}

TEST(WideString, WideToBytes)
{
    const uint32_t text[] = {0x41, 0xE9, 0x4E00, 0x42, 0};
    char *s = dup_wc_to_mb(CS_ISO8859_1, text, "?");
    EXPECT_STREQ(s, "A\xE9?B");
    sfree(s);

    s = dup_wc_to_mb(CS_UTF8, text, "?");
    EXPECT_STREQ(s, "A\xC3\xA9\xE4\xB8\x80"
                    "B");
    sfree(s);

    size_t count = 0;
    s = dup_wc_to_mb_c(CS_ISO8859_1, text, 3, "<none>", &count);
    EXPECT_STREQ(s, "A\xE9<none>");
    EXPECT_EQ(count, 8u);
    sfree(s);
}

} // namespace
