/*
 * The per-row bidi cache (bidi_line.h): a line's cells are translated to Unicode through the
 * line character-set tables (charset/line_charset.h), reordered and shaped (bidi/bidi.h) and
 * rebuilt as cells (term_line.h) that keep their source's attributes and combining characters.
 * A line with nothing the algorithm could move or shape skips it.
 */
#include "terminal/bidi_line.h"

#include "base/memory.h"
#include "bidi/bidi.h"
#include "terminal/paint.h"
#include "terminal/term_line.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

void free_entry(bidi_cache_entry &e)
{
    if (e.input)
        freeline(e.input);
    if (e.output)
        freeline(e.output);
    sfree(e.forward);
    sfree(e.backward);
    e = bidi_cache_entry{};
}

/* Whether any of the records' characters could be moved or shaped. */
bool may_change(const bidi_char *records, size_t n)
{
    for (size_t k = 0; k < n; k++)
        if (bidi_may_change(records[k].stored_cp))
            return true;
    return false;
}

/* Empties e but for its input, which becomes a copy of the first cols cells of line with their
 * combining characters; a copy of that width is refilled in place, and when neither line has
 * room for a chain the cells are copied whole. */
void refill_entry(bidi_cache_entry &e, const term_line *line, int cols)
{
    term_line *copy = e.input && e.input->cols == cols ? e.input : nullptr;
    if (copy)
        e.input = nullptr;
    free_entry(e);
    if (!copy)
        copy = newline(cols, blank_cell);
    if (line->size == line->cols && copy->size == copy->cols) {
        std::copy_n(line->chars, cols, copy->chars);
    } else {
        for (int j = 0; j < cols; j++) {
            if (line->chars[j].combining_next || copy->chars[j].combining_next)
                copy_termchar(copy, j, &line->chars[j]);
            else
                copy->chars[j] = line->chars[j];
        }
    }
    copy->trusted = line->trusted;
    e.input = copy;
}

bool cache_matches(const bidi_cache_entry &e, const term_line *line, int cols)
{
    if (!e.input || e.input->cols != cols || e.input->trusted != line->trusted)
        return false;
    // Every unchanged row on every paint comes here. Without an overflow area neither line can
    // hold a chain, so the cells are compared as bytes: the copy was made byte for byte, and
    // a cell rewritten since with other padding only costs a needless refill.
    if (line->size == line->cols && e.input->size == e.input->cols)
        return memcmp(e.input->chars, line->chars, size_t(cols) * sizeof(term_cell)) == 0;
    // Otherwise the fields are compared without a branch a cell, and only a row with a chain
    // in either line compares cell by cell.
    uint64_t diff = 0;
    uint32_t chains = 0;
    for (int j = 0; j < cols; j++) {
        const term_cell &a = e.input->chars[j], &b = line->chars[j];
        diff |= (a.chr ^ b.chr) | (a.attr ^ b.attr) |
                (std::bit_cast<uint64_t>(a.tc) ^ std::bit_cast<uint64_t>(b.tc));
        chains |= uint32_t(a.combining_next | b.combining_next);
    }
    if (!chains)
        return diff == 0;
    for (int j = 0; j < cols; j++)
        if (!term_cells_equal(&e.input->chars[j], &line->chars[j]))
            return false;
    return true;
}

/* The line as algorithm records, a double-width character as one record of two cells. */
size_t fill_records(Terminal *term, const term_line *line, int cols)
{
    sgrowarrayn(term->bidi_in, term->bidi_in_size, 0, size_t(cols));
    sgrowarrayn(term->bidi_out, term->bidi_out_size, 0, size_t(cols));
    // Read once: the stores into the records would otherwise make these be read again.
    const term_cell *cells = line->chars;
    const line_charset_tables *tables = term->ucsdata;
    const bool raw_line_drawing = term->rawcnp;
    bidi_char *records = term->bidi_in;
    size_t n = 0;
    for (int j = 0; j < cols; j++) {
        if (cells[j].chr == UCSWIDE)
            continue;
        const uint32_t uc = display_char(tables, cells[j].chr, raw_line_drawing);
        const bool wide = j + 1 < cols && cells[j + 1].chr == UCSWIDE;
        records[n++] = bidi_char{uc, uc, uint16_t(j), uint16_t(wide ? 2 : 1)};
    }
    return n;
}

/* True when the records are the line unchanged: each in its own place, nothing substituted. */
bool records_are_identity(const bidi_char *records, size_t n, int cols)
{
    int col = 0;
    for (size_t k = 0; k < n; k++) {
        if (records[k].source_col != col || records[k].display_cp != records[k].stored_cp)
            return false;
        col += records[k].cells;
    }
    return col == cols;
}

/* Cells in the records' order, with the maps between logical and display columns. */
void rebuild_cells(const term_line *line, int cols, const bidi_char *records, size_t n,
                   bidi_cache_entry &e)
{
    e.output = newline(cols, blank_cell);
    int col = 0;
    for (size_t k = 0; k < n; k++) {
        const bidi_char &r = records[k];
        for (int part = 0; part < r.cells; part++, col++) {
            kx_assert(col < cols);
            const int source = r.source_col + part;
            copy_termchar(e.output, col, &line->chars[source]);
            if (part == 0 && r.display_cp != r.stored_cp)
                e.output->chars[col].chr = r.display_cp;
            e.forward[source] = col;
            e.backward[col] = source;
        }
    }
    kx_assert(col == cols);
}

/* Row's slot, the cache grown to hold it. */
bidi_cache_entry &cache_slot(Terminal *term, int row)
{
    if (size_t(row) >= term->bidi_cache_size) {
        const size_t old = term->bidi_cache_size;
        sgrowarray(term->bidi_cache, term->bidi_cache_size, size_t(row));
        for (size_t k = old; k < term->bidi_cache_size; k++)
            term->bidi_cache[k] = bidi_cache_entry{};
    }
    return term->bidi_cache[row];
}

}  // namespace

void bidi_cache_move_rows(Terminal *term, const row_move &move)
{
    cache_slot(term, move.bot);
    move.rotate(term->bidi_cache + move.top);
    // An incoming slot keeps its cells, still a valid cache of them, but the row was not drawn
    // from it.
    for (int k = 0; k < move.incoming(); k++)
        term->bidi_cache[move.first_incoming() + k].painted = false;
}

term_line *term_bidi_line(Terminal *term, term_line *line, int screen_row)
{
    if (term->no_bidi && term->no_arabic_shaping)
        return nullptr;
    const int cols = term->cols;
    kx_assert(screen_row >= 0 && line->cols >= cols);
    bidi_cache_entry &e = cache_slot(term, screen_row);
    if (cache_matches(e, line, cols))
        return e.output;

    refill_entry(e, line, cols);
    if (!line->may_need_bidi)
        return nullptr;
    const size_t n = fill_records(term, line, cols);
    if (!may_change(term->bidi_in, n))
        return nullptr;
    if (!term->no_bidi)
        do_bidi(term->bidi_ctx, term->bidi_in, n);
    const bidi_char *result = term->bidi_in;
    if (!term->no_arabic_shaping) {
        do_shape(term->bidi_in, term->bidi_out, n);
        result = term->bidi_out;
    }
    if (records_are_identity(result, n, cols))
        return nullptr;
    e.forward = snewn(size_t(cols), int);
    e.backward = snewn(size_t(cols), int);
    rebuild_cells(line, cols, result, n, e);
    return e.output;
}

void bidi_cache_clear(Terminal *term)
{
    for (size_t k = 0; k < term->bidi_cache_size; k++)
        free_entry(term->bidi_cache[k]);
}

void bidi_cache_free(Terminal *term)
{
    bidi_cache_clear(term);
    sfree(term->bidi_cache);
    sfree(term->bidi_in);
    sfree(term->bidi_out);
    term->bidi_cache = nullptr;
    term->bidi_in = term->bidi_out = nullptr;
    term->bidi_cache_size = term->bidi_in_size = term->bidi_out_size = 0;
}
