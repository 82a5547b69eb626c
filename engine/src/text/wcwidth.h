/*
 * Terminal column widths of Unicode code points (Unicode 16.0): 0, 1 or 2 columns, or -1 for a
 * control character. The terminal asks for every character it places; the tables behind these
 * functions are generated into text/width_tables.h by tools/unicode/gen_width_tables.py.
 */
#pragma once

#include <cstddef>
#include <cstdint>

/* One closed interval of code points in a width table. */
struct width_interval {
    uint32_t first, last;
};

/*
 * These overload the C library's wchar_t functions of the same names; pass uint32_t values.
 * The _cjk variants count East Asian ambiguous characters as wide.
 */
int wcwidth(uint32_t cp);
int wcwidth_cjk(uint32_t cp);
int wcswidth(const uint32_t *ws, size_t n);
int wcswidth_cjk(const uint32_t *ws, size_t n);

/*
 * The two levels behind wcwidth (or wcwidth_cjk) below their limit, for a caller that looks up
 * many characters in a row: the same answers without a call each.
 */
struct width_table {
    static constexpr uint32_t BLOCK = 256;
    uint32_t limit;
    const uint16_t *block_of; /* for each BLOCK code points, its block's index in widths */
    const int8_t *widths;     /* BLOCK entries per distinct block */

    int (*width_beyond)(uint32_t cp); /* at and above limit */

    int width(uint32_t cp) const
    {
        return cp < limit ? widths[size_t(block_of[cp / BLOCK]) * BLOCK + cp % BLOCK]
                          : width_beyond(cp);
    }
};
const width_table &wcwidth_table(bool cjk_ambig_wide);

/* The same answers by searching the interval tables, which the faster tables behind wcwidth
 * and wcwidth_cjk are built from. */
int wcwidth_by_intervals(uint32_t cp);
int wcwidth_cjk_by_intervals(uint32_t cp);
