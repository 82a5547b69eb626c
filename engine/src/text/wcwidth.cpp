/*
 * Character widths by range checks and binary search over the generated interval tables of
 * text/width_tables.h. The range checks answer nearly all Latin text without a search.
 */
#include "text/wcwidth.h"

#include <span>

#include "text/width_tables.h"

namespace {

bool in_table(uint32_t cp, std::span<const width_interval> table)
{
    size_t lo = 0, hi = table.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (cp < table[mid].first)
            hi = mid;
        else if (cp > table[mid].last)
            lo = mid + 1;
        else
            return true;
    }
    return false;
}

/* Within the outer bounds of the table, so that a miss costs no search. */
bool in_bounds(uint32_t cp, std::span<const width_interval> table)
{
    return cp >= table.front().first && cp <= table.back().last;
}

template <int (*width_of)(uint32_t)>
int sum_widths(const uint32_t *ws, size_t n)
{
    int total = 0;
    for (size_t i = 0; i < n && ws[i]; i++) {
        const int w = width_of(ws[i]);
        if (w < 0)
            return -1;
        total += w;
    }
    return total;
}

}  // namespace

int wcwidth(uint32_t cp)
{
    if (cp == 0)
        return 0;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
        return -1;
    if (in_bounds(cp, zero_width_table) && in_table(cp, zero_width_table))
        return 0;
    if (in_bounds(cp, wide_table) && in_table(cp, wide_table))
        return 2;
    return 1;
}

int wcwidth_cjk(uint32_t cp)
{
    if (in_bounds(cp, ambiguous_table) && in_table(cp, ambiguous_table))
        return 2;
    return wcwidth(cp);
}

int wcswidth(const uint32_t *ws, size_t n) { return sum_widths<wcwidth>(ws, n); }

int wcswidth_cjk(const uint32_t *ws, size_t n) { return sum_widths<wcwidth_cjk>(ws, n); }
