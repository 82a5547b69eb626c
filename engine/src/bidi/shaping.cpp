/*
 * Arabic contextual shaping of a line in display order: each letter of U+0621..U+06D2 that
 * has presentation forms takes its isolated, final, initial or medial form from its
 * neighbours, and lam before alef becomes a ligature. Called by the paint pass after do_bidi.
 */
#include <array>

#include "bidi/bidi.h"

namespace {

enum class joining : uint8_t { none, right, dual, causing };

struct shaping_entry {
    joining type;
    uint32_t isolated;  // final is +1, initial +2, medial +3
};

constexpr uint32_t first_letter = 0x0621, last_letter = 0x06D2;
constexpr uint32_t tatweel = 0x0640, lam = 0x0644;

struct letter {
    uint32_t cp;
    shaping_entry shape;
};

constexpr letter right(uint32_t cp, uint32_t isolated)
{
    return {cp, {joining::right, isolated}};
}
constexpr letter dual(uint32_t cp, uint32_t isolated)
{
    return {cp, {joining::dual, isolated}};
}

/* The letters with presentation forms; every other code point does not join. */
constexpr letter letters[] = {
    right(0x0622, 0xFE81), right(0x0623, 0xFE83), right(0x0624, 0xFE85), right(0x0625, 0xFE87),
    dual(0x0626, 0xFE89),  right(0x0627, 0xFE8D), dual(0x0628, 0xFE8F),  right(0x0629, 0xFE93),
    dual(0x062A, 0xFE95),  dual(0x062B, 0xFE99),  dual(0x062C, 0xFE9D),  dual(0x062D, 0xFEA1),
    dual(0x062E, 0xFEA5),  right(0x062F, 0xFEA9), right(0x0630, 0xFEAB), right(0x0631, 0xFEAD),
    right(0x0632, 0xFEAF), dual(0x0633, 0xFEB1),  dual(0x0634, 0xFEB5),  dual(0x0635, 0xFEB9),
    dual(0x0636, 0xFEBD),  dual(0x0637, 0xFEC1),  dual(0x0638, 0xFEC5),  dual(0x0639, 0xFEC9),
    dual(0x063A, 0xFECD),  dual(0x0641, 0xFED1),  dual(0x0642, 0xFED5),  dual(0x0643, 0xFED9),
    dual(0x0644, 0xFEDD),  dual(0x0645, 0xFEE1),  dual(0x0646, 0xFEE5),  dual(0x0647, 0xFEE9),
    right(0x0648, 0xFEED), right(0x0649, 0xFEEF), dual(0x064A, 0xFEF1),  right(0x0671, 0xFB50),
    dual(0x0679, 0xFB66),  dual(0x067A, 0xFB5E),  dual(0x067B, 0xFB52),  dual(0x067E, 0xFB56),
    dual(0x067F, 0xFB62),  dual(0x0680, 0xFB5A),  dual(0x0683, 0xFB76),  dual(0x0684, 0xFB72),
    dual(0x0686, 0xFB7A),  dual(0x0687, 0xFB7E),  right(0x0688, 0xFB88), right(0x068C, 0xFB84),
    right(0x068D, 0xFB82), right(0x068E, 0xFB86), right(0x0691, 0xFB8C), right(0x0698, 0xFB8A),
    dual(0x06A4, 0xFB6A),  dual(0x06A6, 0xFB6E),  dual(0x06A9, 0xFB8E),  dual(0x06AD, 0xFBD3),
    dual(0x06AF, 0xFB92),  dual(0x06B1, 0xFB9A),  dual(0x06B3, 0xFB96),  right(0x06BA, 0xFB9E),
    dual(0x06BB, 0xFBA0),  dual(0x06BE, 0xFBAA),  right(0x06C0, 0xFBA4), dual(0x06C1, 0xFBA6),
    right(0x06C5, 0xFBE0), right(0x06C6, 0xFBD9), right(0x06C7, 0xFBD7), right(0x06C8, 0xFBDB),
    right(0x06C9, 0xFBE2), right(0x06CB, 0xFBDE), dual(0x06CC, 0xFBFC),  right(0x06D2, 0xFBAE),
};

constexpr std::array<shaping_entry, last_letter - first_letter + 1> build_table()
{
    std::array<shaping_entry, last_letter - first_letter + 1> table{};
    for (const letter &l : letters)
        table[l.cp - first_letter] = l.shape;
    table[tatweel - first_letter] = {joining::causing, 0};
    return table;
}

constexpr auto shaping_table = build_table();

/* Lam followed (logically) by an alef: the ligature's isolated form; final is +1. */
struct ligature {
    uint32_t alef, isolated;
};
constexpr ligature lam_alef[] = {
    {0x0622, 0xFEF5}, {0x0623, 0xFEF7}, {0x0625, 0xFEF9}, {0x0627, 0xFEFB},
};

const shaping_entry *entry_of(uint32_t cp)
{
    if (cp < first_letter || cp > last_letter)
        return nullptr;
    return &shaping_table[cp - first_letter];
}

joining joining_of(const bidi_char *from, size_t count, size_t i)
{
    if (i >= count)  // also the index before 0, which wraps
        return joining::none;
    const shaping_entry *e = entry_of(from[i].display_cp);
    return e ? e->type : joining::none;
}

const ligature *lam_alef_for(uint32_t alef)
{
    for (const ligature &l : lam_alef) {
        if (l.alef == alef)
            return &l;
    }
    return nullptr;
}

}  // namespace

int do_shape(const bidi_char *from, bidi_char *to, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        to[i] = from[i];
        const shaping_entry *e = entry_of(from[i].display_cp);
        if (!e || (e->type != joining::right && e->type != joining::dual))
            continue;

        const joining next = joining_of(from, count, i + 1);
        const joining prev = joining_of(from, count, i - 1);
        const bool joins_right = next == joining::dual || next == joining::causing;
        if (e->type == joining::right) {
            to[i].display_cp = e->isolated + (joins_right ? 1 : 0);
            continue;
        }
        if (from[i].display_cp == lam && i > 0) {
            if (const ligature *l = lam_alef_for(from[i - 1].display_cp)) {
                to[i].display_cp = l->isolated + (joins_right ? 1 : 0);
                to[i - 1].display_cp = 0x0020;
                continue;
            }
        }
        const bool joins_left = prev != joining::none;
        static constexpr uint32_t form[2][2] = {{0, 2}, {1, 3}};  // [right][left]
        to[i].display_cp = e->isolated + form[joins_right][joins_left];
    }
    return 1;
}
