/*
 * Tagged cell characters to Unicode (cell_text.h), through the line, line-drawing, SCO and font
 * tables the terminal shares with the bridge (charset/line_charset.h), and a line's usable width.
 */
#include "terminal/cell_text.h"

#include "charset/line_charset.h"
#include "terminal/term_cell.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

namespace {

constexpr uint32_t CHARSET_FONT = CHARSET_FONT_FIRST;       /* bytes in the font's own page */
constexpr uint32_t CHARSET_OEM = CHARSET_FONT_FIRST + 0x100; /* bytes in the OEM page */

}  // namespace

uint32_t cell_char_to_unicode(const Terminal *term, uint64_t chr, bool raw_line_drawing)
{
    const line_charset_tables *t = term->ucsdata;
    const unsigned byte = unsigned(chr & 0xFF);
    switch (charset_tag(chr)) {
    case CHARSET_ASCII: return t->line[byte];
    case CHARSET_LINE_DRAWING: return raw_line_drawing ? t->line[byte] : t->line_drawing[byte];
    case CHARSET_SCO: return t->sco[byte];
    case CHARSET_FONT: return t->font[byte];
    case CHARSET_OEM: return t->oem[byte];
    default: return uint32_t(chr);
    }
}

int line_usable_cols(const Terminal *term, const term_line *line)
{
    int cols = term->cols;
    if (line->trusted)
        cols -= TRUST_SIGIL_WIDTH;
    if (line->line_attrs & LINE_WRAPPED_PADDED)
        cols--;
    return cols < 0 ? 0 : cols;
}
