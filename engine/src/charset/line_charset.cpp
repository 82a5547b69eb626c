/*
 * Builds a terminal's line character-set tables from a code-page name, and lists the code-page
 * names the settings may offer. Every table entry comes from the character-set library
 * (charset.h); the terminal reads the tables when it interprets received bytes.
 */
#include "charset/line_charset.h"

#include "charset/charset.h"
#include "conf/conf.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

static_assert(CP_UTF8 == CS_UTF8);

const char *const CP_FONT_ENCODING_NAME = "Use font encoding";

namespace {

/* DEC special graphics, indexed by (byte AND 0x1F): 0x60-0x7E are 0-30, 0x5F is 31. */
const uint32_t dec_graphics_unicode[32] = {
    0x2666, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B, 0x2518,
    0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524,
    0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7, 0x0020,
};
const char dec_graphics_ascii[33] = "*#****o~**+++++-----++++|****L. ";

/* The single code point byte b decodes to in `charset`, or U+FFFD when it is not exactly one. */
uint32_t decode_single_byte(int charset, int b)
{
    char byte = static_cast<char>(b);
    const char *in = &byte;
    int inlen = 1;
    uint32_t out[2];
    static const uint32_t no_replacement[1] = {0};
    int n = charset_to_unicode(&in, &inlen, out, 2, charset, nullptr, no_replacement, 0);
    return n == 1 ? out[0] : 0xFFFD;
}

void fill_from_charset(uint32_t table[256], int charset)
{
    for (int b = 0; b < 256; b++)
        table[b] = decode_single_byte(charset, b);
}

bool locale_says_utf8()
{
    for (const char *var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(var);
        if (value && *value)
            return std::strstr(value, "UTF-8") != nullptr;
    }
    return false;
}

int choose_line_codepage(const char *name, bool utf8_override, int font_charset)
{
    if (utf8_override && locale_says_utf8())
        return CS_UTF8;
    if (!*name)
        return CS_UTF8;
    int cs = charset_from_localenc(name);
    return cs != CS_NONE ? cs : font_charset;
}

bool is_control(uint32_t v)
{
    return v < 0x20 || (v >= 0x7F && v <= 0x9F) ||
           (v >= CP_FONT_BASE && v <= CP_FONT_BASE + 0x1F) || v == CP_FONT_BASE + 0x7F;
}

} // namespace

bool init_ucs(line_charset_tables *t, const char *name, bool utf8_override, int font_charset,
              int vtmode)
{
    std::memset(t, 0, sizeof(*t));
    t->dbcs_screenfont = false;
    t->font_codepage = -1;
    t->line_codepage = choose_line_codepage(name, utf8_override, font_charset);

    bool straight_to_font = t->line_codepage == CP_FONT;
    if (straight_to_font) {
        for (int b = 0; b < 256; b++)
            t->line[b] = CP_FONT_BASE + b;
    } else {
        fill_from_charset(t->line, t->line_codepage);
    }

    for (int b = 0; b < 256; b++) {
        bool graphic = b >= 0x5F && b <= 0x7E;
        uint32_t dec = vtmode == VT_PLAIN_ASCII
                           ? static_cast<uint8_t>(dec_graphics_ascii[b & 0x1F])
                           : dec_graphics_unicode[b & 0x1F];
        t->line_drawing[b] = graphic ? dec : t->line[b];
    }

    fill_from_charset(t->sco, CS_CP437);

    t->ascii_plain = true;
    for (int b = 0; b < 256; b++) {
        t->control[b] = is_control(t->line[b]) ? static_cast<uint8_t>(b) : 0xFF;
        if (b >= 0x20 && b < 0x7F && t->control[b] != 0xFF)
            t->ascii_plain = false;
    }

    return straight_to_font;
}

void init_ucs_generic(Conf *conf, line_charset_tables *tables)
{
    init_ucs(tables, conf_get_str(conf, CONF_LineCodePage), conf_get_bool(conf, CONF_UTF8Override),
             CS_NONE, conf_get_int(conf, CONF_FontVTMode));
}

int decode_codepage(const char *name)
{
    if (!name || !*name)
        return CS_UTF8;
    return charset_from_localenc(name);
}

const char *cp_enumerate(int index)
{
    if (index < 0)
        return nullptr;
    int cs = charset_localenc_nth(index);
    if (cs != CS_NONE)
        return charset_to_localenc(cs);
    if (charset_localenc_nth(index - 1) != CS_NONE)
        return CP_FONT_ENCODING_NAME;
    return nullptr;
}

const char *cp_name(int codepage)
{
    return codepage == CP_FONT ? CP_FONT_ENCODING_NAME : charset_to_localenc(codepage);
}

bool is_dbcs_leadbyte(int, uint8_t)
{
    return false;
}
