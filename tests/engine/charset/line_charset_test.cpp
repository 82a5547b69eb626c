/*
 * The line character set: which code page a configured name selects, the line, line-drawing,
 * SCO and control tables built for it, and the list of code-page names offered to the settings.
 */
#include "charset/line_charset.h"

#include "charset/charset.h"
#include "conf/conf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Tables : line_charset_tables {
    bool straight_to_font;

    explicit Tables(const char *name, int vtmode = 4, bool utf8_override = false, int font_charset = CS_NONE)
    {
        straight_to_font = init_ucs(this, name, utf8_override, font_charset, vtmode);
    }
};

/* Sets an environment variable for one scope. */
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    std::string old_;
};

} // namespace

TEST(LineCharset, NamesSelectTheLineCodePage)
{
    struct Case {
        const char *name;
        int codepage;
    };
    const Case cases[] = {
        {"", CS_UTF8},
        {"UTF-8", CS_UTF8},
        {"ISO-8859-15", CS_ISO8859_15},
        {"iso8859-2", CS_ISO8859_2},
        {"latin2", CS_ISO8859_2},
        {"Mac Roman", CS_MAC_ROMAN},
        {"no such set", CP_FONT},
        {"Use font encoding", CP_FONT},
    };
    for (const Case &c : cases) {
        Tables t(c.name);
        EXPECT_EQ(t.line_codepage, c.codepage) << c.name;
        EXPECT_EQ(t.straight_to_font, c.codepage == CP_FONT) << c.name;
        EXPECT_FALSE(t.dbcs_screenfont);
        EXPECT_EQ(t.font_codepage, -1);
    }
    EXPECT_EQ(Tables("no such set", 4, false, CS_KOI8_R).line_codepage, CS_KOI8_R);
}

TEST(LineCharset, Utf8OverrideFollowsTheFirstLocaleVariableSet)
{
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv ctype("LC_CTYPE", "");
    ScopedEnv lang("LANG", "en_GB.UTF-8");
    EXPECT_EQ(Tables("CP1252", 4, true).line_codepage, CS_UTF8);
    EXPECT_EQ(Tables("CP1252", 4, false).line_codepage, CS_CP1252);
    {
        ScopedEnv c("LC_CTYPE", "C"); /* set and non-empty: LANG is not consulted */
        EXPECT_EQ(Tables("CP1252", 4, true).line_codepage, CS_CP1252);
    }
}

TEST(LineCharset, LineTableAndControlsOfASingleBytePage)
{
    Tables t("ISO-8859-15");
    EXPECT_EQ(t.line[0xA4], 0x20ACu);
    EXPECT_EQ(t.line['A'], uint32_t('A'));
    for (int b = 0; b < 256; b++) {
        bool control = b < 0x20 || (b >= 0x7F && b <= 0x9F);
        EXPECT_EQ(t.control[b], control ? b : 0xFF) << b;
    }

    Tables w("CP1252");
    EXPECT_EQ(w.line[0x81], 0xFFFDu);
    EXPECT_EQ(w.control[0x81], 0xFF); /* undefined, so not a control */
    EXPECT_EQ(w.line[0x80], 0x20ACu);
    EXPECT_EQ(w.control[0x80], 0xFF);
    EXPECT_EQ(w.control[0x1B], 0x1B);
}

TEST(LineCharset, Utf8LineTableHoldsOnlyAscii)
{
    Tables t("");
    for (int b = 0; b < 256; b++)
        EXPECT_EQ(t.line[b], b < 0x80 ? uint32_t(b) : 0xFFFDu) << b;
    EXPECT_EQ(t.control[0x85], 0xFF);
    EXPECT_EQ(t.control[0x7F], 0x7F);
}

TEST(LineCharset, StraightToFontTables)
{
    Tables t("no such set");
    for (int b = 0; b < 256; b++) {
        EXPECT_EQ(t.line[b], 0xD800u + b);
        bool control = b < 0x20 || b == 0x7F;
        EXPECT_EQ(t.control[b], control ? b : 0xFF) << b;
        EXPECT_EQ(t.font[b], 0u);
        EXPECT_EQ(t.oem[b], 0u);
    }
}

TEST(LineCharset, LineDrawingAndScoTables)
{
    Tables uni("ISO-8859-1", 4);
    Tables ascii("ISO-8859-1", 3);
    struct Case {
        int byte;
        uint32_t unicode;
        char plain;
    };
    const Case cases[] = {
        {0x5F, 0x0020, ' '}, {0x60, 0x2666, '*'}, {0x61, 0x2592, '#'}, {0x66, 0x00B0, 'o'},
        {0x67, 0x00B1, '~'}, {0x6A, 0x2518, '+'}, {0x6F, 0x23BA, '-'}, {0x71, 0x2500, '-'},
        {0x74, 0x251C, '+'}, {0x78, 0x2502, '|'}, {0x7B, 0x03C0, '*'}, {0x7D, 0x00A3, 'L'},
        {0x7E, 0x00B7, '.'},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(uni.line_drawing[c.byte], c.unicode) << c.byte;
        EXPECT_EQ(ascii.line_drawing[c.byte], uint32_t(c.plain)) << c.byte;
    }
    for (int b : {0x00, 0x41, 0x5E, 0x7F, 0xE9})
        EXPECT_EQ(uni.line_drawing[b], uni.line[b]) << b;

    /* The SCO table is CP437 whatever the line code page. */
    Tables k("KOI8-R");
    EXPECT_EQ(k.sco[0xB3], 0x2502u);
    EXPECT_EQ(k.sco[0xE1], 0x00DFu);
    EXPECT_EQ(k.sco[0x01], 0x0001u);
    EXPECT_EQ(k.sco[0x41], 0x0041u);
}

TEST(LineCharset, GenericSetUpReadsTheConfiguration)
{
    ScopedEnv all("LC_ALL", "en_US.UTF-8");
    Conf *conf = conf_new();
    conf_set_str(conf, CONF_LineCodePage, "KOI8-U");
    conf_set_bool(conf, CONF_UTF8Override, false);
    conf_set_int(conf, CONF_FontVTMode, VT_PLAIN_ASCII);
    line_charset_tables t;
    init_ucs_generic(conf, &t);
    EXPECT_EQ(t.line_codepage, CS_KOI8_U);
    EXPECT_EQ(t.line_drawing[0x71], uint32_t('-'));

    conf_set_bool(conf, CONF_UTF8Override, true);
    conf_set_int(conf, CONF_FontVTMode, 4);
    init_ucs_generic(conf, &t);
    EXPECT_EQ(t.line_codepage, CS_UTF8);
    EXPECT_EQ(t.line_drawing[0x71], 0x2500u);
    conf_free(conf);
}

TEST(LineCharset, OfferedCodePageNames)
{
    const std::vector<std::string> expected = {
        "UTF-8",       "ISO-8859-1",   "ISO-8859-2",  "ISO-8859-3",   "ISO-8859-4",  "ISO-8859-5",
        "ISO-8859-6",  "ISO-8859-7",   "ISO-8859-8",  "ISO-8859-9",   "ISO-8859-10", "ISO-8859-11",
        "ISO-8859-13", "ISO-8859-14",  "ISO-8859-15", "ISO-8859-16",  "CP437",       "CP850",
        "CP852",       "CP866",        "CP1250",      "CP1251",       "CP1252",      "CP1253",
        "CP1254",      "CP1255",       "CP1256",      "CP1257",       "CP1258",      "KOI8-R",
        "KOI8-U",      "Mac Roman",    "Mac Turkish", "Mac Croatian", "Mac Iceland", "Mac Romanian",
        "Mac Greek",   "Mac Cyrillic", "Mac Thai",    "Mac Centeuro", "Mac Symbol",  "Mac Dingbats",
        "Mac Ukraine", "Mac VT100",    "VISCII",      "HP ROMAN8",    "DEC MCS",     "Use font encoding"};
    std::vector<std::string> offered;
    for (int i = 0; cp_enumerate(i); i++)
        offered.push_back(cp_enumerate(i));
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(cp_enumerate(-1), nullptr);
    EXPECT_EQ(cp_enumerate(48), nullptr);

    for (int i = 0; i < 47; i++)
        EXPECT_NE(decode_codepage(cp_enumerate(i)), CP_FONT) << cp_enumerate(i);
    EXPECT_EQ(decode_codepage(cp_enumerate(47)), CP_FONT);
}

TEST(LineCharset, CodePageNamesAndNumbers)
{
    EXPECT_EQ(decode_codepage(nullptr), CS_UTF8);
    EXPECT_EQ(decode_codepage(""), CS_UTF8);
    EXPECT_EQ(decode_codepage("koi8-r"), CS_KOI8_R);
    EXPECT_EQ(decode_codepage("nonsense"), CP_FONT);
    EXPECT_STREQ(cp_name(CP_FONT), "Use font encoding");
    EXPECT_STREQ(cp_name(CS_KOI8_R), "KOI8-R");
    EXPECT_EQ(cp_name(CP_LOCALE), nullptr);
    EXPECT_FALSE(is_dbcs_leadbyte(CS_UTF8, 0x81));
}
