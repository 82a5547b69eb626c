/*
 * Fetching rows from the three line stores (base/tree234.h) and the repairs made to a line
 * before it is modified. Scrollback rows come back decompressed (compressed_line.h) as
 * temporary lines; screen rows are the stored lines themselves.
 */
#include "terminal/screen_lines.h"

#include "base/memory.h"
#include "base/tree234.h"
#include "terminal/compressed_line.h"
#include "terminal/scrollback_arena.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

#include <algorithm>

namespace {

/* Rows of the hidden main screen that show above the alternate screen as if scrollback. */
int hidden_screen_rows(Terminal *term)
{
    return term->erase_to_scrollback && term->showing_alternate && term->alternate_screen
               ? term->alt_sblines
               : 0;
}

int count_or_zero(tree234 *tree) { return tree ? count234(tree) : 0; }

[[noreturn]] void missing_line(Terminal *term, int y, line_location loc, int caller_line)
{
    modalfatalbox("%s==NULL in terminal\nlineno=%d y=%d w=%d h=%d\n"
                  "count(scrollback=%p)=%d\ncount(screen=%p)=%d\ncount(alt=%p)=%d alt_sblines=%d\n"
                  "whichtree=%p treeindex=%d\ncommitid=%s\n\n"
                  "This is a fault in the terminal emulator. Please pass the lines above on to "
                  "its maintainers.\n",
                  loc.compressed ? "cline" : "line", caller_line, y, term->cols, term->rows,
                  static_cast<void *>(term->scrollback), count_or_zero(term->scrollback),
                  static_cast<void *>(term->screen), count_or_zero(term->screen),
                  static_cast<void *>(term->alternate_screen),
                  count_or_zero(term->alternate_screen), term->alt_sblines,
                  static_cast<void *>(loc.tree), loc.index, "unavailable");
}

/* Screen row y through the row cache: a fetch costs a tree search only for the first fetch
 * of the row since the screen store changed. Null for a row the store does not hold. */
term_line *cached_screen_row(Terminal *term, int y)
{
    const uint64_t version = version234(term->screen);
    if (y < term->row_cache_size && term->row_cache_version == version && term->row_cache[y])
        return term->row_cache[y];
    auto *line = static_cast<term_line *>(index234(term->screen, y));
    if (!line)
        return nullptr;
    if (y >= term->row_cache_size) {
        const int size = std::max(y + 1, term->rows);
        term->row_cache = sresize(term->row_cache, size_t(size), term_line *);
        std::fill(term->row_cache + term->row_cache_size, term->row_cache + size, nullptr);
        term->row_cache_size = size;
    }
    if (term->row_cache_version != version) {
        std::fill_n(term->row_cache, term->row_cache_size, nullptr);
        term->row_cache_version = version;
    }
    term->row_cache[y] = line;
    return line;
}

}  // namespace

void free_row_cache(Terminal *term)
{
    sfree(term->row_cache);
    term->row_cache = nullptr;
    term->row_cache_size = 0;
}

compressed_line *store_scrollback_line(Terminal *term, const term_line *line)
{
    const ptrlen encoded = compressline_encode(line);
    return arena_store(term->scrollback_lines, encoded.ptr, encoded.len);
}

void drop_scrollback_line(Terminal *term, int i)
{
    arena_release(term->scrollback_lines,
                  static_cast<compressed_line *>(delpos234(term->scrollback, i)));
}

int sblines(Terminal *term) { return count_or_zero(term->scrollback) + hidden_screen_rows(term); }

/*
 * The one place that turns a row into a store and an index:
 *
 *   row y                         store              index
 *   ---------------------------   ----------------   ------------------------------------
 *   below -hidden                 scrollback         count(scrollback) + hidden + y
 *   -hidden .. -1                 alternate_screen   hidden + y    (the hidden main screen)
 *   0 .. rows-1                   screen             y
 *
 * where hidden is alt_sblines while the hidden main screen counts as scrollback, else 0.
 */
line_location locate_row(Terminal *term, int y)
{
    if (y >= 0)
        return {term->screen, y, false};
    const int hidden = hidden_screen_rows(term);
    if (y >= -hidden)
        return {term->alternate_screen, hidden + y, false};
    return {term->scrollback, count_or_zero(term->scrollback) + hidden + y, true};
}

term_line *lineptr(Terminal *term, int y, int caller_line)
{
    const line_location loc = locate_row(term, y);
    void *item = !loc.tree                 ? nullptr
                 : loc.tree == term->screen ? cached_screen_row(term, loc.index)
                                            : index234(loc.tree, loc.index);
    if (!item)
        missing_line(term, y, loc, caller_line);
    term_line *line = loc.compressed
                          ? decompressline_no_free(static_cast<compressed_line *>(item))
                          : static_cast<term_line *>(item);
    // Widen only: a narrower screen keeps the cells for when it grows back.
    if (line->cols < term->cols)
        resizeline(line, term->cols);
    return line;
}

void unlineptr(term_line *line)
{
    if (line->temporary)
        freeline(line);
}

term_line *scrlineptr(Terminal *term, int y, int caller_line)
{
    if (y < 0)
        modalfatalbox("screen line %d < 0 in terminal:%d", y, caller_line);
    return lineptr(term, y, caller_line);
}

void line_fit_width(Terminal *term, term_line *line)
{
    if (line->cols != term->cols)
        resizeline(line, term->cols);
}

void line_sync_trust(Terminal *term, term_line *line)
{
    if (line->trusted != term->trusted) {
        clear_line(term, line);
        line->trusted = term->trusted;
    }
}

void clear_line(Terminal *term, term_line *line)
{
    resizeline(line, term->cols);
    // The erase cell has no combining characters, so clearing is a fill that frees any chains;
    // a line with no overflow area has none to free.
    const term_cell fill = term->erase_cell;
    kx_assert(fill.combining_next == 0);
    if (line->size == line->cols) {
        std::fill_n(line->chars, line->cols, fill);
    } else {
        for (int i = 0; i < line->cols; i++) {
            if (line->chars[i].combining_next)
                clear_cc(line, i);
            line->chars[i] = fill;
        }
    }
    line->line_attrs = LINE_NORMAL;
    line->may_need_bidi = char_may_need_bidi(fill.chr);
}

void check_boundary(Terminal *term, int x, int y)
{
    if (x <= 0 || x > term->cols)
        return;
    check_line_boundary(term, scrlineptr(term, y), x);
}

void check_line_boundary(Terminal *term, term_line *ldata, int x)
{
    if (x <= 0 || x > term->cols)
        return;
    line_sync_trust(term, ldata);
    line_fit_width(term, ldata);
    if (x == term->cols) {
        ldata->line_attrs &= ~LINE_WRAPPED_PADDED;
    } else if (ldata->chars[x].chr == UCSWIDE) {
        clear_cc(ldata, x - 1);
        clear_cc(ldata, x);
        ldata->chars[x - 1].chr = CHARSET_ASCII | ' ';
        ldata->chars[x] = ldata->chars[x - 1];
    }
}

int find_last_nonempty_line(Terminal *term, tree234 *tree)
{
    for (int i = count234(tree) - 1; i >= 0; i--) {
        const term_line *line = static_cast<term_line *>(index234(tree, i));
        for (int j = 0; j < line->cols; j++)
            if (!term_cells_equal(&line->chars[j], &term->erase_cell,
                                  ~uint64_t(ATTR_PAINT_COMBINING)))
                return i;
    }
    return -1;
}
