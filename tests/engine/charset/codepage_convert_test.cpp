/*
 * Code-page conversions onto a sink: the charset path in pieces (a character split between
 * pieces survives), the straight-to-font page, and the C library's locale conversions.
 */
#include "charset/codepage_convert.h"

#include "base/strbuf.h"
#include "charset/charset.h"
#include "charset/line_charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Points = std::vector<uint32_t>;

Points mbToWc(int codepage, const std::string &bytes)
{
    strbuf *sb = strbuf_new();
    EXPECT_TRUE(put_mb_to_wc(sb, codepage, bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(sb->len % 4, 0u);
    Points out(sb->len / 4);
    std::memcpy(out.data(), sb->bytes, sb->len);
    strbuf_free(sb);
    return out;
}

std::string wcToMb(int codepage, const Points &points, const char *defchr)
{
    strbuf *sb = strbuf_new();
    EXPECT_TRUE(put_wc_to_mb(sb, codepage, points.data(), static_cast<int>(points.size()), defchr));
    std::string out(sb->text, sb->len);
    strbuf_free(sb);
    return out;
}

/* Switches LC_CTYPE for one scope. */
class ScopedCtype {
public:
    explicit ScopedCtype(const char *locale) : old_(std::setlocale(LC_CTYPE, nullptr))
    {
        ok_ = std::setlocale(LC_CTYPE, locale) != nullptr;
    }
    ~ScopedCtype() { std::setlocale(LC_CTYPE, old_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_;
};

} // namespace

TEST(CodepageConvert, CharsetPiecesKeepSplitCharacters)
{
    Points p = mbToWc(CS_UTF8, std::string(1024, 'a') + "\xC3\xA9");
    ASSERT_EQ(p.size(), 1025u);
    EXPECT_EQ(p.back(), 0xE9u);

    p = mbToWc(CS_UTF8, std::string(1023, 'a') + "\xE2\x82\xAC" + "b");
    ASSERT_EQ(p.size(), 1025u);
    EXPECT_EQ(p[1023], 0x20ACu);
    EXPECT_EQ(p[1024], uint32_t('b'));

    EXPECT_EQ(mbToWc(CS_UTF8, "ab\xE2\x82"), (Points{'a', 'b'})); /* incomplete tail */
    EXPECT_EQ(mbToWc(CS_UTF8, "\x80z"), (Points{0xFFFD, 'z'}));
    EXPECT_EQ(mbToWc(CS_KOI8_R, "\xC1"), Points{0x0430});

    /* 3-byte characters do not divide the 2048-byte pieces evenly. */
    Points euros(3000, 0x20AC);
    std::string expected;
    for (size_t i = 0; i < euros.size(); i++)
        expected += "\xE2\x82\xAC";
    EXPECT_TRUE(wcToMb(CS_UTF8, euros, "?") == expected);

    EXPECT_EQ(wcToMb(CS_ISO8859_1, {0xE9, 0x4E00}, "?"), "\xE9?");
    EXPECT_EQ(wcToMb(CS_ISO8859_1, {0x4E00, 'x'}, ""), "x");
}

TEST(CodepageConvert, StraightToFontBytes)
{
    EXPECT_EQ(mbToWc(CP_FONT, "A\xFF"), (Points{0xD841, 0xD8FF}));
    EXPECT_EQ(wcToMb(CP_FONT, {0xD841, 0x41, 0xD8FF, 0xD900}, "?"), "A?\xFF?");
}

TEST(CodepageConvert, LocalePageUsesTheCLibrary)
{
    ScopedCtype utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    EXPECT_EQ(mbToWc(CP_LOCALE, std::string("a\xC3\xA9\0b", 5)), (Points{'a', 0xE9, 0, 'b'}));
    EXPECT_EQ(mbToWc(CP_LOCALE, "a\xFF"
                                "bc"),
              Points{'a'}); /* stops at the bad byte */
    EXPECT_EQ(mbToWc(CP_LOCALE, "a\xE2\x82"), Points{'a'}); /* and at an incomplete one */
    EXPECT_EQ(wcToMb(CP_LOCALE, {'a', 0xE9, 0x1F600}, "?"), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(wcToMb(CP_LOCALE, {'a', 0x80000000u, 'b'}, "?"), "a?b");

    ScopedCtype c("C");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(wcToMb(CP_LOCALE, {'a', 0xE9, 'b'}, "?"), "a?b");
}
