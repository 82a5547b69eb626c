/*
 * Character widths by range checks and binary search over the generated interval tables of
 * text/width_tables.h, and below TABLE_LIMIT (the planes text is nearly always in) through two
 * levels built from those searches at first use: a block number for each 256 code points, then
 * the block's widths, identical blocks kept once.
 */
#include "text/wcwidth.h"

#include <map>
#include <span>
#include <string>
#include <vector>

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

constexpr uint32_t TABLE_LIMIT = 0x20000, BLOCK = width_table::BLOCK;

struct two_level_table {
    uint16_t block_of[TABLE_LIMIT / BLOCK];
    std::vector<int8_t> widths; /* BLOCK entries per distinct block */
};

two_level_table build_table(int (*width_of)(uint32_t))
{
    two_level_table t;
    std::map<std::string, uint16_t> seen;
    for (uint32_t b = 0; b < TABLE_LIMIT / BLOCK; b++) {
        std::string block(BLOCK, '\0');
        for (uint32_t i = 0; i < BLOCK; i++)
            block[i] = char(width_of(b * BLOCK + i));
        const auto [at, added] = seen.emplace(block, uint16_t(seen.size()));
        if (added)
            t.widths.insert(t.widths.end(), block.begin(), block.end());
        t.block_of[b] = at->second;
    }
    return t;
}

}  // namespace

int wcwidth_by_intervals(uint32_t cp)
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

int wcwidth_cjk_by_intervals(uint32_t cp)
{
    if (in_bounds(cp, ambiguous_table) && in_table(cp, ambiguous_table))
        return 2;
    return wcwidth_by_intervals(cp);
}

template <int (*width_of)(uint32_t)> const width_table &table_of()
{
    static const two_level_table table = build_table(width_of);
    static const width_table view{TABLE_LIMIT, table.block_of, table.widths.data(), width_of};
    return view;
}

const width_table &wcwidth_table(bool cjk_ambig_wide)
{
    return cjk_ambig_wide ? table_of<wcwidth_cjk_by_intervals>() : table_of<wcwidth_by_intervals>();
}

int wcwidth(uint32_t cp) { return table_of<wcwidth_by_intervals>().width(cp); }

int wcwidth_cjk(uint32_t cp) { return table_of<wcwidth_cjk_by_intervals>().width(cp); }

int wcswidth(const uint32_t *ws, size_t n) { return sum_widths<wcwidth>(ws, n); }

int wcswidth_cjk(const uint32_t *ws, size_t n) { return sum_widths<wcwidth_cjk>(ws, n); }
