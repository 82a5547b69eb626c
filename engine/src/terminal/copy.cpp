/*
 * Copying (copy.h): per row, where the copy ends (trailing blanks, wrapped lines, rectangles)
 * and whether a line break follows; each cell's characters made Unicode (cell_text.h); the
 * result kept in the local store or written through the window (term_window.h). Pastes of the
 * local store go through paste.h.
 */
#include "terminal/copy.h"

#include "base/memory.h"
#include "runtime/callback.h"
#include "terminal/cell_text.h"
#include "terminal/paste.h"
#include "terminal/screen_lines.h"
#include "terminal/term_line.h"
#include "terminal/term_window.h"
#include "terminal/terminal.h"

#include <climits>

namespace {

/* Text being copied, with its attributes and colours, and its length as UTF-8 so far. */
struct clip_workbuf {
    uint32_t *text = nullptr;
    int *attrs = nullptr;
    truecolour *colours = nullptr;
    size_t len = 0, size = 0;
    size_t utf8_len = 0, utf8_limit = SIZE_MAX;

    bool full() const { return utf8_len > utf8_limit; }
};

size_t utf8_length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void clip_addchar(clip_workbuf &b, uint32_t chr, int attr, truecolour tc)
{
    if (b.len >= b.size) {
        sgrowarray(b.text, b.size, b.len);
        b.attrs = sresize(b.attrs, b.size, int);
        b.colours = sresize(b.colours, b.size, truecolour);
    }
    kx_assert(b.len < INT_MAX);
    b.text[b.len] = chr;
    b.attrs[b.len] = attr;
    b.colours[b.len] = tc;
    b.len++;
    b.utf8_len += utf8_length(chr);
}

void clip_free(clip_workbuf &b)
{
    sfree(b.text);
    sfree(b.attrs);
    sfree(b.colours);
    b = clip_workbuf{};
}

/* A cell's base character (when it has one) and its combining characters. */
void copy_cell(Terminal *term, clip_workbuf &b, const term_cell &cell)
{
    const int attr = int(uint32_t(cell.attr));
    const uint32_t uc = cell_char_to_unicode(term, cell.chr, term->rawcnp);
    if (uc)
        clip_addchar(b, uc, attr, cell.tc);
    for (const term_cell *cc = next_cc(&cell); cc; cc = next_cc(cc))
        clip_addchar(b, uint32_t(cc->chr), attr, cell.tc);
}

/* Where the copy of this row ends, and whether a line break follows it. */
term_pos row_copy_end(Terminal *term, const term_line *line, term_pos top, term_pos bottom,
                      bool rect, bool *nl)
{
    term_pos end = {top.y, term->cols};
    *nl = false;
    if (!(line->line_attrs & LINE_WRAPPED)) {
        while (end.x > 0 && is_space_chr(line->chars[end.x - 1].chr) &&
               !line->chars[end.x - 1].combining_next && poslt(top, end))
            decpos(end, term->cols);
        *nl = poslt(end, bottom);
    } else {
        if (line->trusted)
            end.x = term->cols <= TRUST_SIGIL_WIDTH ? 0 : term->cols - TRUST_SIGIL_WIDTH;
        if (line->line_attrs & LINE_WRAPPED_PADDED)
            decpos(end, term->cols);
    }
    if (rect) {
        if (end.x > bottom.x)
            end.x = bottom.x;
        *nl = top.y < bottom.y;
    }
    return end;
}

void copy_region(Terminal *term, clip_workbuf &b, term_pos top, term_pos bottom, bool rect)
{
    const int left = top.x;
    while (poslt(top, bottom) && !b.full()) {
        term_line *line = lineptr(term, top.y);
        bool nl;
        const term_pos end = row_copy_end(term, line, top, bottom, rect, &nl);
        for (; poslt(top, bottom) && poslt(top, end); top.x++)
            if (line->chars[top.x].chr != UCSWIDE)
                copy_cell(term, b, line->chars[top.x]);
        if (nl)
            clip_addchar(b, '\n', 0, blank_cell.tc);
        unlineptr(line);
        top = term_pos{top.y + 1, rect ? left : 0};
    }
}

void keep_locally(Terminal *term, clip_workbuf &b)
{
    term_free_local_clipboard(term);
    term->kept_selection_text = b.text;
    term->kept_selection_attrs = b.attrs;
    term->kept_selection_colours = b.colours;
    term->kept_selection_length = int(b.len);
    b = clip_workbuf{};
}

void write_to_window(Terminal *term, int clipboard, const uint32_t *text, const int *attrs,
                     const truecolour *colours, int len, bool deselect)
{
    if (term->win && term->win->vt->clip_write)
        term->win->vt->clip_write(term->win, clipboard, text, attrs, colours, len, deselect);
}

void write_clipboards(Terminal *term, clip_workbuf &b, bool deselect, const int *clipboards,
                      int n)
{
    bool keep = false;
    for (int i = 0; i < n; i++) {
        if (clipboards[i] == CLIP_LOCAL)
            keep = true;
        else if (clipboards[i] != CLIP_NULL)
            write_to_window(term, clipboards[i], b.text, b.attrs, b.colours, int(b.len),
                            deselect);
    }
    if (keep)
        keep_locally(term, b);
}

void paste_local_store(void *ctx)
{
    Terminal *term = static_cast<Terminal *>(ctx);
    term_do_paste(term, term->kept_selection_text, term->kept_selection_length);
}

}  // namespace

void clipme(Terminal *term, term_pos top, term_pos bottom, bool rect, bool deselect,
            const int *clipboards, int n)
{
    clip_workbuf b;
    copy_region(term, b, top, bottom, rect);
    write_clipboards(term, b, deselect, clipboards, n);
    clip_free(b);
}

bool term_copyall(Terminal *term, const int *clipboards, int n)
{
    const term_pos top = {-sblines(term), 0};
    const term_pos bottom = {find_last_nonempty_line(term, term->screen), term->cols};
    clip_workbuf b;
    b.utf8_limit = COPY_ALL_LIMIT;
    copy_region(term, b, top, bottom, false);
    const bool fits = !b.full();
    if (fits)
        write_clipboards(term, b, true, clipboards, n);
    clip_free(b);
    return fits;
}

void term_request_copy(Terminal *term, const int *clipboards, int n)
{
    for (int i = 0; i < n; i++) {
        kx_assert(clipboards[i] != CLIP_LOCAL);
        if (clipboards[i] != CLIP_NULL)
            write_to_window(term, clipboards[i], term->kept_selection_text,
                            term->kept_selection_attrs, term->kept_selection_colours,
                            term->kept_selection_length, false);
    }
}

void term_request_paste(Terminal *term, int clipboard)
{
    if (clipboard == CLIP_NULL)
        return;
    if (clipboard == CLIP_LOCAL) {
        queue_toplevel_callback(paste_local_store, term);
        return;
    }
    if (term->win && term->win->vt->clip_request_paste)
        term->win->vt->clip_request_paste(term->win, clipboard);
}

void term_free_local_clipboard(Terminal *term)
{
    sfree(term->kept_selection_text);
    sfree(term->kept_selection_attrs);
    sfree(term->kept_selection_colours);
    term->kept_selection_text = nullptr;
    term->kept_selection_attrs = nullptr;
    term->kept_selection_colours = nullptr;
    term->kept_selection_length = 0;
}
