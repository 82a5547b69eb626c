/*
 * The line character set: the tables a terminal uses to turn received bytes into code points
 * (line, DEC line drawing, SCO, controls), built from a configured code-page name through the
 * character-set library (charset.h), and the list of code-page names offered to the settings.
 */
#pragma once

#include <cstdint>

struct Conf;

/* Code pages are charset identifiers, plus two special values. */
constexpr int CP_FONT = 0;          /* bytes go straight to the font: byte b is 0xD800 + b */
constexpr int CP_LOCALE = 0xFFFF;   /* the C library's current locale */
constexpr int CP_UTF8 = 55;         /* CS_UTF8 */
constexpr uint32_t CP_FONT_BASE = 0xD800;  /* CP_FONT's code point for byte 0 */

/* The DEC special-graphics lists; FontVTMode picks one. */
constexpr int VT_PLAIN_ASCII = 3;

/* The name offered after the code pages; it names no character set. */
extern const char *const CP_FONT_ENCODING_NAME;

struct line_charset_tables {
    bool dbcs_screenfont;        /* always false: there are no double-byte screen fonts */
    int font_codepage;           /* always -1: there is no font code page */
    int line_codepage;
    uint32_t sco[256];           /* byte -> code point in CP437, for the SCO alternate set */
    uint32_t line[256];          /* byte -> code point in the line code page */
    uint32_t font[256];          /* unused here: stays zero */
    uint32_t oem[256];           /* unused here: stays zero */
    uint32_t line_drawing[256];  /* the line table with DEC graphics at 0x5F-0x7E */
    uint8_t control[256];        /* the byte itself where it is a control, else 0xFF */
    bool ascii_plain;            /* no byte 0x20-0x7E is a control: the run path scans words */
};

/*
 * Builds the tables for the code page called `name` ("" means UTF-8; an unknown name falls back
 * to font_charset). Returns true when bytes go straight to the font.
 */
bool init_ucs(line_charset_tables *tables, const char *name, bool utf8_override,
              int font_charset, int vtmode);

/* init_ucs with the configuration's LineCodePage, UTF8Override and FontVTMode. */
void init_ucs_generic(Conf *conf, line_charset_tables *tables);

/* UTF-8 for a null or empty name, else the named charset (0 when unknown). */
int decode_codepage(const char *name);

/* The index-th name offered for the line code page, or null past the end. */
const char *cp_enumerate(int index);
const char *cp_name(int codepage);

bool is_dbcs_leadbyte(int codepage, uint8_t byte);
