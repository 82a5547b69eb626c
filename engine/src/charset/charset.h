/*
 * The character-set library: incremental conversion between 32-bit code points and UTF-8 or
 * one of the single-byte code pages, and the names each character set is known by.
 * The line character set (line_charset.h) and the configuration's code-page names build on it.
 */
#pragma once

#include <cstdint>

/* Character-set identifiers, in the order of the local-name table's display names. */
enum : int {
    CS_NONE = 0,
    CS_ISO8859_1,
    CS_ISO8859_1_X11,
    CS_ISO8859_2,
    CS_ISO8859_3,
    CS_ISO8859_4,
    CS_ISO8859_5,
    CS_ISO8859_6,
    CS_ISO8859_7,
    CS_ISO8859_8,
    CS_ISO8859_9,
    CS_ISO8859_10,
    CS_ISO8859_11,
    CS_ISO8859_13,
    CS_ISO8859_14,
    CS_ISO8859_15,
    CS_ISO8859_16,
    CS_CP437,
    CS_CP850,
    CS_CP852,
    CS_CP866,
    CS_CP1250,
    CS_CP1251,
    CS_CP1252,
    CS_CP1253,
    CS_CP1254,
    CS_CP1255,
    CS_CP1256,
    CS_CP1257,
    CS_CP1258,
    CS_KOI8_R,
    CS_KOI8_U,
    CS_MAC_ROMAN,
    CS_MAC_TURKISH,
    CS_MAC_CROATIAN,
    CS_MAC_ICELAND,
    CS_MAC_ROMANIAN,
    CS_MAC_GREEK,
    CS_MAC_CYRILLIC,
    CS_MAC_THAI,
    CS_MAC_CENTEURO,
    CS_MAC_SYMBOL,
    CS_MAC_DINGBATS,
    CS_MAC_ROMAN_OLD,
    CS_MAC_CROATIAN_OLD,
    CS_MAC_ICELAND_OLD,
    CS_MAC_ROMANIAN_OLD,
    CS_MAC_GREEK_OLD,
    CS_MAC_CYRILLIC_OLD,
    CS_MAC_UKRAINE,
    CS_MAC_VT100,
    CS_MAC_VT100_OLD,
    CS_VISCII,
    CS_HP_ROMAN8,
    CS_DEC_MCS,
    CS_UTF8,
};
constexpr int CS_LIMIT = CS_UTF8 + 1;

/* The decoder's word between calls: 0 when no multibyte sequence is pending. */
struct charset_state {
    uint32_t s0;
};
constexpr charset_state CHARSET_INIT_STATE = {0};

/*
 * Converts bytes from *input (*inlen of them) to at most outlen code points. Consumed bytes
 * advance *input and shrink *inlen; a byte whose output does not fit is left unconsumed with the
 * state as it was. Invalid input becomes errstr (errlen code points), or U+FFFD when errstr is
 * null. state may be null for a one-off call. Returns the number of code points written.
 */
int charset_to_unicode(const char **input, int *inlen, uint32_t *output, int outlen, int charset,
                       charset_state *state, const uint32_t *errstr, int errlen);

/* The reverse, code points to bytes; unrepresentable ones become the errlen bytes of errstr. */
int charset_from_unicode(const uint32_t **input, int *inlen, char *output, int outlen,
                         int charset, charset_state *state, const char *errstr, int errlen);

/* Name lookups are case-insensitive; an unknown name gives CS_NONE. */
int charset_from_localenc(const char *name);
const char *charset_to_localenc(int charset);
int charset_localenc_nth(int n);
int charset_from_mimeenc(const char *name);
const char *charset_to_mimeenc(int charset);
int charset_from_xenc(const char *name);
const char *charset_to_xenc(int charset);
