/*
 * draw_text and move_rows, the window slots that are the only writers of the cell grid: one run
 * of characters from the paint pass (terminal/term_window.h) becomes kx_cell records, with
 * reverse video and bold colouring resolved through the handle's palette copy; a scroll the
 * paint pass passes on moves the rows' references.
 */
#include "bridge/kx_terminal.h"

#include "base/memory.h"
#include "bridge/utf8_text.h"
#include "conf/conf.h"
#include "terminal/paint.h"

#include <cstring>
#include <utility>

namespace {

/* BoldAsColour: bit 0 bold with the font, bit 1 bold as a brighter colour. */
constexpr int BOLD_STYLE_FONT = 1, BOLD_STYLE_COLOUR = 2;

uint32_t packed(optionalrgb c)
{
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

uint32_t palette_or(const kx_terminal *t, unsigned index, unsigned fallback)
{
    return rgb_packed(t->palette[index < OSC4_NCOLOURS ? index : fallback]);
}

/* What every cell of one run shares. */
struct CellLook {
    uint32_t fg, bg;
    int32_t width;
    int32_t bold, underline, strikethrough, dim;
};

/* BoldAsColour, read from conf again only after conf changed: every run asks for it. */
int bold_style(kx_terminal *t)
{
    const uint64_t revision = conf_revision(t->conf);
    if (t->bold_style_revision != revision) {
        t->bold_style = conf_get_int(t->conf, CONF_BoldAsColour);
        t->bold_style_revision = revision;
    }
    return t->bold_style;
}

CellLook look_of(kx_terminal *t, unsigned long attrs, int lattr, truecolour tc)
{
    unsigned fg = (attrs & ATTR_FG_MASK) >> ATTR_FG_SHIFT;
    unsigned bg = (attrs & ATTR_BG_MASK) >> ATTR_BG_SHIFT;
    if (attrs & ATTR_REVERSE) {
        std::swap(fg, bg);
        std::swap(tc.fg, tc.bg);
    }
    const int style = bold_style(t);
    bool bold = attrs & ATTR_BOLD;
    if (bold && (style & BOLD_STYLE_COLOUR)) {
        /* the default background, the foreground in reverse video, has a bold entry too */
        if (fg < 16)
            fg |= 8;
        else if (fg == unsigned(OSC4_COLOUR_FG))
            fg = OSC4_COLOUR_FG_BOLD;
        else if (fg == unsigned(OSC4_COLOUR_BG))
            fg = OSC4_COLOUR_BG_BOLD;
    }
    CellLook look;
    look.fg = tc.fg.enabled ? packed(tc.fg) : palette_or(t, fg, OSC4_COLOUR_FG);
    look.bg = tc.bg.enabled ? packed(tc.bg) : palette_or(t, bg, OSC4_COLOUR_BG);
    look.width = (attrs & ATTR_WIDE) ? 2 : 1;
    if ((lattr & LINE_SIZE_MASK) != LINE_NORMAL)
        look.width *= 2;
    look.bold = bold && (style & BOLD_STYLE_FONT);
    look.underline = (attrs & ATTR_UNDERLINE) != 0;
    look.strikethrough = (attrs & ATTR_STRIKETHROUGH) != 0;
    look.dim = (attrs & ATTR_DIM) != 0;
    return look;
}

/* Appends ch when the text stays within 63 bytes. */
void append_char(kx_cell *cell, size_t *len, uint32_t ch)
{
    if (ch < 0x80 && *len + 1 < sizeof(cell->text)) { /* ASCII, the usual case, without encoding */
        cell->text[(*len)++] = char(ch);
        cell->text[*len] = '\0';
        return;
    }
    char enc[UTF8_MAX_BYTES];
    size_t n = utf8_encode_scalar(ch, enc);
    if (*len + n > sizeof(cell->text) - 1)
        return;
    memcpy(cell->text + *len, enc, n);
    *len += n;
    cell->text[*len] = '\0';
}

void set_cell(kx_cell *cell, const CellLook &look)
{
    memset(cell, 0, sizeof(*cell));
    cell->fg = look.fg;
    cell->bg = look.bg;
    cell->width = look.width;
    cell->bold = look.bold;
    cell->underline = look.underline;
    cell->strikethrough = look.strikethrough;
    cell->dim = look.dim;
}

void set_continuation(kx_cell *cell, uint32_t bg)
{
    memset(cell, 0, sizeof(*cell));
    cell->bg = bg;
}

} // namespace

void kx_draw_text(TermWin *win, int x, int y, const uint32_t *text, int len, unsigned long attrs,
                  int lattr, truecolour tc)
{
    kx_terminal *t = handle_of(win);
    if (y < 0 || y >= t->rows || !t->cells)
        return;
    CellLook look = look_of(t, attrs, lattr, tc);
    if ((lattr & LINE_SIZE_MASK) != LINE_NORMAL)
        x *= 2;
    kx_cell *row = t->grid_rows[y];
    const bool combining = attrs & ATTR_PAINT_COMBINING;
    // Held apart: the text bytes written below could otherwise be the handle's fields.
    const int cols = t->cols, width = look.width;
    const uint32_t bg = look.bg;
    kx_cell shared; /* what every cell of the run has before its text */
    set_cell(&shared, look);
    for (int i = 0; i < len && x < cols; i++, x += width) {
        if (x < 0)
            continue;
        const uint32_t ch = text[i];
        kx_cell *cell = row + x;
        *cell = shared;
        size_t textlen = 0;
        if (ch < 0x80) { /* ASCII, the usual case: one byte into the empty text */
            cell->text[0] = char(ch);
            textlen = 1;
        } else {
            append_char(cell, &textlen, ch);
        }
        for (int k = 1; k < width && x + k < cols; k++)
            set_continuation(row + x + k, bg);
        if (combining) {
            /* the base and all its combining characters share this one cell */
            while (++i < len)
                append_char(cell, &textlen, text[i]);
        }
    }
}

void kx_move_rows(TermWin *win, int top, int bot, int lines)
{
    kx_terminal *t = handle_of(win);
    kx_assert(top >= 0 && top <= bot && bot < t->rows);
    // The rows that move out take the incoming rows' places; the paint pass redraws those whole.
    row_move{top, bot, lines}.rotate(t->grid_rows + top);
    t->paint_revision++;
}
