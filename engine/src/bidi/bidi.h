/*
 * Display-time transformations of one terminal line: reordering by the Unicode bidirectional
 * algorithm (isolates and paired brackets; no L3) and Arabic contextual shaping. The terminal's
 * paint pass hands over a line of character records, then rebuilds cells from the result.
 * The algorithm lives in the other bidi/ units; the character data in bidi/bidi_data.h.
 */
#pragma once

#include <cstddef>
#include <cstdint>

/* Bidi_Class values; the numbering fixes the bit masks the algorithm tests with. */
enum class bidi_type : uint8_t {
    L, LRE, LRO, LRI, R, AL, RLE, RLO, RLI, PDF, PDI, FSI,
    EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON,
};

/* A set of types, for the "is it one of ..." tests of the algorithm. */
constexpr uint32_t bidi_mask(bidi_type t)
{
    return uint32_t{1} << static_cast<unsigned>(t);
}
template <class... T>
constexpr uint32_t bidi_mask(bidi_type t, T... rest)
{
    return bidi_mask(t) | bidi_mask(rest...);
}
constexpr bool bidi_in(bidi_type t, uint32_t mask)
{
    return (bidi_mask(t) & mask) != 0;
}

/* The types that can make a line need reordering. */
inline constexpr uint32_t bidi_active_types =
    bidi_mask(bidi_type::LRE, bidi_type::LRO, bidi_type::R, bidi_type::AL, bidi_type::RLE,
              bidi_type::RLO, bidi_type::RLI, bidi_type::PDF, bidi_type::AN);

/* One character of a line as the terminal hands it over. Records move as a whole. */
struct bidi_char {
    uint32_t stored_cp;   // the character as it stands in the cell
    uint32_t display_cp;  // what to draw: mirrored or shaped by the algorithms here
    uint16_t source_col;  // the cell it came from, to map display positions back
    uint16_t cells;       // how many cells it covers (2 for a wide character)
};

struct BidiContext;

/* One context serves every line of a terminal; its arrays grow to the longest line seen. */
BidiContext *bidi_new_context();
void bidi_free_context(BidiContext *ctx);

/* Reorders count records in place into display order, paragraph direction from the text. */
void do_bidi(BidiContext *ctx, bidi_char *text, size_t count);

/* The same with the direction forced: > 0 left-to-right, < 0 right-to-left, 0 automatic. */
size_t do_bidi_test(BidiContext *ctx, bidi_char *text, size_t count, int direction);

/*
 * Copies count records from `from` to `to` (which must not overlap), replacing Arabic letters
 * by their contextual presentation forms and lam-alef pairs by ligatures. The records are in
 * display order, so the logically preceding letter of right-to-left text is at the next index.
 */
int do_shape(const bidi_char *from, bidi_char *to, size_t count);

bidi_type bidi_getType(uint32_t cp);

/* True when the type of cp is one of bidi_active_types. */
bool is_rtl(uint32_t cp);
