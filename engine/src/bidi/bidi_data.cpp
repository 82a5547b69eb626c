/*
 * Lookups in the generated bidirectional tables of bidi/bidi_tables.h: the type of a code
 * point, its paired-bracket entry and its mirrored glyph, each by binary search.
 */
#include "bidi/bidi_data.h"

#include <span>

#include "bidi/bidi_tables.h"

namespace {

/* The entry whose key range holds cp, or null. */
template <class Entry, class First, class Last>
const Entry *search(std::span<const Entry> table, uint32_t cp, First first, Last last)
{
    size_t lo = 0, hi = table.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (cp < first(table[mid]))
            hi = mid;
        else if (cp > last(table[mid]))
            lo = mid + 1;
        else
            return &table[mid];
    }
    return nullptr;
}

template <class Entry>
const Entry *search_cp(std::span<const Entry> table, uint32_t cp)
{
    auto key = [](const Entry &e) { return e.cp; };
    return search<Entry>(table, cp, key, key);
}

}  // namespace

bidi_type bidi_getType(uint32_t cp)
{
    const bidi_type_range *r = search<bidi_type_range>(
        bidi_type_table, cp, [](const bidi_type_range &e) { return e.first; },
        [](const bidi_type_range &e) { return e.last; });
    return r ? r->type : bidi_type::ON;
}

bool is_rtl(uint32_t cp)
{
    return bidi_in(bidi_getType(cp), bidi_active_types);
}

const bidi_bracket *bidi_find_bracket(uint32_t cp)
{
    return search_cp<bidi_bracket>(bidi_bracket_table, cp);
}

uint32_t bidi_mirrored(uint32_t cp)
{
    const bidi_mirror *m = search_cp<bidi_mirror>(bidi_mirror_table, cp);
    return m ? m->mirrored : cp;
}
