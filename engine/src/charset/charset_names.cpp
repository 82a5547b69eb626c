/*
 * The names of the character sets: the local display names (with the flag that offers a set in
 * lists), the MIME names and the X11 font-encoding names, each mapped to a charset identifier.
 * The configuration's code-page names are looked up here (line_charset.cpp).
 */
#include "charset/charset.h"

#include <cctype>

namespace {

struct charset_name {
    const char *name;
    int charset;
};

struct local_name {
    int charset;
    const char *name;
    bool listed;
};

const local_name local_names[] = {
    {CS_NONE, "<UNKNOWN>", false},
    {CS_UTF8, "UTF-8", true},
    {CS_ISO8859_1, "ISO-8859-1", true},
    {CS_ISO8859_1_X11, "ISO-8859-1 with X11 line drawing", false},
    {CS_ISO8859_2, "ISO-8859-2", true},
    {CS_ISO8859_3, "ISO-8859-3", true},
    {CS_ISO8859_4, "ISO-8859-4", true},
    {CS_ISO8859_5, "ISO-8859-5", true},
    {CS_ISO8859_6, "ISO-8859-6", true},
    {CS_ISO8859_7, "ISO-8859-7", true},
    {CS_ISO8859_8, "ISO-8859-8", true},
    {CS_ISO8859_9, "ISO-8859-9", true},
    {CS_ISO8859_10, "ISO-8859-10", true},
    {CS_ISO8859_11, "ISO-8859-11", true},
    {CS_ISO8859_13, "ISO-8859-13", true},
    {CS_ISO8859_14, "ISO-8859-14", true},
    {CS_ISO8859_15, "ISO-8859-15", true},
    {CS_ISO8859_16, "ISO-8859-16", true},
    {CS_CP437, "CP437", true},
    {CS_CP850, "CP850", true},
    {CS_CP852, "CP852", true},
    {CS_CP866, "CP866", true},
    {CS_CP1250, "CP1250", true},
    {CS_CP1251, "CP1251", true},
    {CS_CP1252, "CP1252", true},
    {CS_CP1253, "CP1253", true},
    {CS_CP1254, "CP1254", true},
    {CS_CP1255, "CP1255", true},
    {CS_CP1256, "CP1256", true},
    {CS_CP1257, "CP1257", true},
    {CS_CP1258, "CP1258", true},
    {CS_KOI8_R, "KOI8-R", true},
    {CS_KOI8_U, "KOI8-U", true},
    {CS_MAC_ROMAN, "Mac Roman", true},
    {CS_MAC_TURKISH, "Mac Turkish", true},
    {CS_MAC_CROATIAN, "Mac Croatian", true},
    {CS_MAC_ICELAND, "Mac Iceland", true},
    {CS_MAC_ROMANIAN, "Mac Romanian", true},
    {CS_MAC_GREEK, "Mac Greek", true},
    {CS_MAC_CYRILLIC, "Mac Cyrillic", true},
    {CS_MAC_THAI, "Mac Thai", true},
    {CS_MAC_CENTEURO, "Mac Centeuro", true},
    {CS_MAC_SYMBOL, "Mac Symbol", true},
    {CS_MAC_DINGBATS, "Mac Dingbats", true},
    {CS_MAC_ROMAN_OLD, "Mac Roman (old)", false},
    {CS_MAC_CROATIAN_OLD, "Mac Croatian (old)", false},
    {CS_MAC_ICELAND_OLD, "Mac Iceland (old)", false},
    {CS_MAC_ROMANIAN_OLD, "Mac Romanian (old)", false},
    {CS_MAC_GREEK_OLD, "Mac Greek (old)", false},
    {CS_MAC_CYRILLIC_OLD, "Mac Cyrillic (old)", false},
    {CS_MAC_UKRAINE, "Mac Ukraine", true},
    {CS_MAC_VT100, "Mac VT100", true},
    {CS_MAC_VT100_OLD, "Mac VT100 (old)", false},
    {CS_VISCII, "VISCII", true},
    {CS_HP_ROMAN8, "HP ROMAN8", true},
    {CS_DEC_MCS, "DEC MCS", true},
};

const charset_name mime_names[] = {
    {"ISO-8859-1", CS_ISO8859_1}, {"iso-ir-100", CS_ISO8859_1}, {"ISO_8859-1", CS_ISO8859_1},
    {"ISO_8859-1:1987", CS_ISO8859_1}, {"latin1", CS_ISO8859_1}, {"l1", CS_ISO8859_1},
    {"IBM819", CS_ISO8859_1}, {"CP819", CS_ISO8859_1}, {"csISOLatin1", CS_ISO8859_1},
    {"ISO-8859-2", CS_ISO8859_2}, {"ISO_8859-2:1987", CS_ISO8859_2},
    {"iso-ir-101", CS_ISO8859_2}, {"ISO_8859-2", CS_ISO8859_2}, {"latin2", CS_ISO8859_2},
    {"l2", CS_ISO8859_2}, {"csISOLatin2", CS_ISO8859_2},
    {"ISO-8859-3", CS_ISO8859_3}, {"ISO_8859-3:1988", CS_ISO8859_3},
    {"iso-ir-109", CS_ISO8859_3}, {"ISO_8859-3", CS_ISO8859_3}, {"latin3", CS_ISO8859_3},
    {"l3", CS_ISO8859_3}, {"csISOLatin3", CS_ISO8859_3},
    {"ISO-8859-4", CS_ISO8859_4}, {"ISO_8859-4:1988", CS_ISO8859_4},
    {"iso-ir-110", CS_ISO8859_4}, {"ISO_8859-4", CS_ISO8859_4}, {"latin4", CS_ISO8859_4},
    {"l4", CS_ISO8859_4}, {"csISOLatin4", CS_ISO8859_4},
    {"ISO-8859-5", CS_ISO8859_5}, {"ISO_8859-5:1988", CS_ISO8859_5},
    {"iso-ir-144", CS_ISO8859_5}, {"ISO_8859-5", CS_ISO8859_5}, {"cyrillic", CS_ISO8859_5},
    {"csISOLatinCyrillic", CS_ISO8859_5},
    {"ISO-8859-6", CS_ISO8859_6}, {"ISO_8859-6:1987", CS_ISO8859_6},
    {"iso-ir-127", CS_ISO8859_6}, {"ISO_8859-6", CS_ISO8859_6}, {"ECMA-114", CS_ISO8859_6},
    {"ASMO-708", CS_ISO8859_6}, {"arabic", CS_ISO8859_6}, {"csISOLatinArabic", CS_ISO8859_6},
    {"ISO-8859-7", CS_ISO8859_7}, {"ISO_8859-7:1987", CS_ISO8859_7},
    {"iso-ir-126", CS_ISO8859_7}, {"ISO_8859-7", CS_ISO8859_7}, {"ELOT_928", CS_ISO8859_7},
    {"ECMA-118", CS_ISO8859_7}, {"greek", CS_ISO8859_7}, {"greek8", CS_ISO8859_7},
    {"csISOLatinGreek", CS_ISO8859_7},
    {"ISO-8859-8", CS_ISO8859_8}, {"ISO_8859-8:1988", CS_ISO8859_8},
    {"iso-ir-138", CS_ISO8859_8}, {"ISO_8859-8", CS_ISO8859_8}, {"hebrew", CS_ISO8859_8},
    {"csISOLatinHebrew", CS_ISO8859_8},
    {"ISO-8859-9", CS_ISO8859_9}, {"ISO_8859-9:1989", CS_ISO8859_9},
    {"iso-ir-148", CS_ISO8859_9}, {"ISO_8859-9", CS_ISO8859_9}, {"latin5", CS_ISO8859_9},
    {"l5", CS_ISO8859_9}, {"csISOLatin5", CS_ISO8859_9},
    {"ISO-8859-10", CS_ISO8859_10}, {"iso-ir-157", CS_ISO8859_10}, {"l6", CS_ISO8859_10},
    {"ISO_8859-10:1992", CS_ISO8859_10}, {"csISOLatin6", CS_ISO8859_10},
    {"latin6", CS_ISO8859_10},
    {"ISO-8859-13", CS_ISO8859_13},
    {"ISO-8859-14", CS_ISO8859_14}, {"iso-ir-199", CS_ISO8859_14},
    {"ISO_8859-14:1998", CS_ISO8859_14}, {"ISO_8859-14", CS_ISO8859_14},
    {"latin8", CS_ISO8859_14}, {"iso-celtic", CS_ISO8859_14}, {"l8", CS_ISO8859_14},
    {"ISO-8859-15", CS_ISO8859_15}, {"ISO_8859-15", CS_ISO8859_15},
    {"Latin-9", CS_ISO8859_15},
    {"ISO-8859-16", CS_ISO8859_16}, {"iso-ir-226", CS_ISO8859_16},
    {"ISO_8859-16", CS_ISO8859_16}, {"ISO_8859-16:2001", CS_ISO8859_16},
    {"latin10", CS_ISO8859_16}, {"l10", CS_ISO8859_16},
    {"IBM437", CS_CP437}, {"cp437", CS_CP437}, {"437", CS_CP437},
    {"csPC8CodePage437", CS_CP437},
    {"IBM850", CS_CP850}, {"cp850", CS_CP850}, {"850", CS_CP850},
    {"csPC850Multilingual", CS_CP850},
    {"IBM852", CS_CP852}, {"cp852", CS_CP852}, {"852", CS_CP852}, {"csIBM852", CS_CP852},
    {"IBM866", CS_CP866}, {"cp866", CS_CP866}, {"866", CS_CP866}, {"csIBM866", CS_CP866},
    {"windows-1250", CS_CP1250}, {"windows-1251", CS_CP1251}, {"windows-1252", CS_CP1252},
    {"windows-1253", CS_CP1253}, {"windows-1254", CS_CP1254}, {"windows-1255", CS_CP1255},
    {"windows-1256", CS_CP1256}, {"windows-1257", CS_CP1257}, {"windows-1258", CS_CP1258},
    {"KOI8-R", CS_KOI8_R}, {"csKOI8R", CS_KOI8_R},
    {"KOI8-U", CS_KOI8_U},
    {"macintosh", CS_MAC_ROMAN_OLD}, {"mac", CS_MAC_ROMAN_OLD},
    {"csMacintosh", CS_MAC_ROMAN_OLD},
    {"VISCII", CS_VISCII}, {"csVISCII", CS_VISCII},
    {"hp-roman8", CS_HP_ROMAN8}, {"roman8", CS_HP_ROMAN8}, {"r8", CS_HP_ROMAN8},
    {"csHPRoman8", CS_HP_ROMAN8},
    {"DEC-MCS", CS_DEC_MCS}, {"dec", CS_DEC_MCS}, {"csDECMCS", CS_DEC_MCS},
    {"UTF-8", CS_UTF8},
};

const charset_name x11_names[] = {
    {"iso8859-1", CS_ISO8859_1},
    {"iso8859-2", CS_ISO8859_2},
    {"iso8859-3", CS_ISO8859_3},
    {"iso8859-4", CS_ISO8859_4},
    {"iso8859-5", CS_ISO8859_5},
    {"iso8859-6", CS_ISO8859_6},
    {"iso8859-7", CS_ISO8859_7},
    {"iso8859-8", CS_ISO8859_8},
    {"iso8859-9", CS_ISO8859_9},
    {"iso8859-10", CS_ISO8859_10},
    {"iso8859-13", CS_ISO8859_13},
    {"iso8859-14", CS_ISO8859_14},
    {"iso8859-15", CS_ISO8859_15},
    {"fcd8859-15", CS_ISO8859_15},
    {"hp-roman8", CS_HP_ROMAN8},
    {"koi8-r", CS_KOI8_R},
    {"iso8859-16", CS_ISO8859_16},
    {"koi8-u", CS_KOI8_U},
    {"ibm-cp437", CS_CP437},
    {"ibm-cp850", CS_CP850},
    {"ibm-cp852", CS_CP852},
    {"ibm-cp866", CS_CP866},
    {"microsoft-cp1250", CS_CP1250},
    {"microsoft-cp1251", CS_CP1251},
    {"microsoft-cp1252", CS_CP1252},
    {"microsoft-cp1253", CS_CP1253},
    {"microsoft-cp1254", CS_CP1254},
    {"microsoft-cp1255", CS_CP1255},
    {"microsoft-cp1256", CS_CP1256},
    {"microsoft-cp1257", CS_CP1257},
    {"microsoft-cp1258", CS_CP1258},
    {"mac-roman", CS_MAC_ROMAN},
    {"viscii1.1-1", CS_VISCII},
    {"viscii1-1", CS_VISCII},
};

bool names_match(const char *a, const char *b)
{
    for (; *a && *b; a++, b++) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

template <typename Table> int charset_by_name(const Table &table, const char *name)
{
    for (const auto &entry : table) {
        if (names_match(entry.name, name))
            return entry.charset;
    }
    return CS_NONE;
}

template <typename Table> const char *first_name_of(const Table &table, int charset)
{
    for (const auto &entry : table) {
        if (entry.charset == charset)
            return entry.name;
    }
    return nullptr;
}

} // namespace

int charset_from_mimeenc(const char *name)
{
    return charset_by_name(mime_names, name);
}

int charset_from_xenc(const char *name)
{
    return charset_by_name(x11_names, name);
}

int charset_from_localenc(const char *name)
{
    int cs = charset_from_mimeenc(name);
    if (cs == CS_NONE)
        cs = charset_from_xenc(name);
    if (cs == CS_NONE)
        cs = charset_by_name(local_names, name);
    return cs;
}

const char *charset_to_mimeenc(int charset)
{
    return first_name_of(mime_names, charset);
}

const char *charset_to_xenc(int charset)
{
    return first_name_of(x11_names, charset);
}

const char *charset_to_localenc(int charset)
{
    return first_name_of(local_names, charset);
}

int charset_localenc_nth(int n)
{
    if (n < 0)
        return CS_NONE;
    for (const auto &entry : local_names) {
        if (entry.listed && n-- == 0)
            return entry.charset;
    }
    return CS_NONE;
}
