/*
 * Character-set names: the combined lookup (MIME, then X11, then local names, case-insensitive),
 * the single-table lookups, the first name of each identifier and the listed local names.
 */
#include "charset/charset.h"

#include <gtest/gtest.h>

#include <string>

TEST(CharsetNames, LocalLookupTriesMimeThenX11ThenLocalNames)
{
    struct Case {
        const char *name;
        int charset;
    };
    const Case cases[] = {
        {"utf-8", CS_UTF8},
        {"Latin1", CS_ISO8859_1},
        {"IBM437", CS_CP437},
        {"437", CS_CP437},
        {"mac", CS_MAC_ROMAN_OLD}, /* the MIME name is the old table */
        {"Mac Roman", CS_MAC_ROMAN},
        {"mac-roman", CS_MAC_ROMAN}, /* X11 */
        {"ISO-8859-1 with X11 line drawing", CS_ISO8859_1_X11},
        {"iso8859-2", CS_ISO8859_2},
        {"LATIN2", CS_ISO8859_2},
        {"fcd8859-15", CS_ISO8859_15},
        {"windows-1258", CS_CP1258},
        {"microsoft-cp1251", CS_CP1251},
        {"Mac VT100 (old)", CS_MAC_VT100_OLD},
        {"dec mcs", CS_DEC_MCS},
        {"csDECMCS", CS_DEC_MCS},
        {"viscii1-1", CS_VISCII},
        {"<UNKNOWN>", CS_NONE},
        {"Use font encoding", CS_NONE},
        {"ISO-8859-1x", CS_NONE}, /* both names must end together */
        {"ISO-8859", CS_NONE},
        {"", CS_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(charset_from_localenc(c.name), c.charset) << c.name;
}

TEST(CharsetNames, SingleTableLookupsKnowOnlyTheirOwnNames)
{
    EXPECT_EQ(charset_from_mimeenc("CSisolatin2"), CS_ISO8859_2);
    EXPECT_EQ(charset_from_mimeenc("iso8859-2"), CS_NONE);
    EXPECT_EQ(charset_from_mimeenc("Mac Roman"), CS_NONE);
    EXPECT_EQ(charset_from_xenc("KOI8-U"), CS_KOI8_U);
    EXPECT_EQ(charset_from_xenc("latin2"), CS_NONE);

    EXPECT_STREQ(charset_to_mimeenc(CS_ISO8859_1), "ISO-8859-1");
    EXPECT_STREQ(charset_to_mimeenc(CS_MAC_ROMAN_OLD), "macintosh");
    EXPECT_STREQ(charset_to_mimeenc(CS_CP1250), "windows-1250");
    EXPECT_STREQ(charset_to_mimeenc(CS_UTF8), "UTF-8");
    EXPECT_EQ(charset_to_mimeenc(CS_MAC_ROMAN), nullptr);
    EXPECT_EQ(charset_to_mimeenc(CS_NONE), nullptr);

    EXPECT_STREQ(charset_to_xenc(CS_ISO8859_15), "iso8859-15");
    EXPECT_STREQ(charset_to_xenc(CS_VISCII), "viscii1.1-1");
    EXPECT_STREQ(charset_to_xenc(CS_MAC_ROMAN), "mac-roman");
    for (int cs : {CS_ISO8859_1_X11, CS_ISO8859_11, CS_MAC_TURKISH, CS_MAC_VT100, CS_DEC_MCS, CS_UTF8})
        EXPECT_EQ(charset_to_xenc(cs), nullptr) << cs;
}

TEST(CharsetNames, EveryIdentifierHasALocalNameThatFindsItAgain)
{
    EXPECT_STREQ(charset_to_localenc(CS_NONE), "<UNKNOWN>");
    EXPECT_STREQ(charset_to_localenc(CS_MAC_CENTEURO), "Mac Centeuro");
    EXPECT_EQ(charset_to_localenc(CS_LIMIT), nullptr);
    EXPECT_EQ(charset_to_localenc(-1), nullptr);
    /* "macintosh" and "mac" are MIME names of the old table, so no local name is shadowed. */
    for (int cs = CS_ISO8859_1; cs < CS_LIMIT; cs++)
        EXPECT_EQ(charset_from_localenc(charset_to_localenc(cs)), cs) << cs;
}

TEST(CharsetNames, ListedLocalNamesSkipTheHiddenVariants)
{
    EXPECT_EQ(charset_localenc_nth(0), CS_UTF8);
    EXPECT_EQ(charset_localenc_nth(1), CS_ISO8859_1);
    EXPECT_EQ(charset_localenc_nth(2), CS_ISO8859_2);
    EXPECT_EQ(charset_localenc_nth(46), CS_DEC_MCS);
    EXPECT_EQ(charset_localenc_nth(47), CS_NONE);
    EXPECT_EQ(charset_localenc_nth(-1), CS_NONE);
    EXPECT_EQ(charset_localenc_nth(-2147483647 - 1), CS_NONE);

    int listed = 0;
    for (int n = 0; charset_localenc_nth(n) != CS_NONE; n++) {
        int cs = charset_localenc_nth(n);
        std::string name = charset_to_localenc(cs);
        EXPECT_EQ(name.find("(old)"), std::string::npos) << name;
        EXPECT_NE(cs, CS_ISO8859_1_X11);
        listed++;
    }
    EXPECT_EQ(listed, 47);
}
