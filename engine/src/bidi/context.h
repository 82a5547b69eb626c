/*
 * The state of the bidirectional algorithm, shared by its units: bidi/paragraph.cpp (entry
 * points, paragraph level, line rules), bidi/explicit_levels.cpp (embeddings and isolates),
 * bidi/run_sequences.cpp (isolating run sequences, neutral and implicit rules),
 * bidi/weak_types.cpp and bidi/brackets.cpp.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "bidi/bidi.h"

inline constexpr size_t bidi_none = SIZE_MAX;  // "no such position"
inline constexpr uint8_t bidi_max_depth = 125;
inline constexpr size_t bidi_stack_entries = bidi_max_depth + 2;
inline constexpr size_t bidi_bracket_stack_entries = 63;

enum class bidi_override : uint8_t { none, ltr, rtl };

struct bidi_status {
    uint8_t level;
    bidi_override override_status;
    bool isolate;
};

/* One isolating run sequence: positions[first, last) of the context's position list. */
struct bidi_run_sequence {
    size_t first, last;
    bidi_type sos, eos;
};

struct bidi_open_bracket {
    uint32_t closer;  // the code point that closes it
    size_t index;     // its index in the current sequence
};

struct BidiContext {
    /* The paragraph being resolved: windows onto the line arrays below. */
    bidi_char *text;
    size_t textlen;
    bidi_type *types;             // current types
    const bidi_type *orig_types;  // as looked up
    uint8_t *levels;
    int direction;  // > 0 left-to-right, < 0 right-to-left, 0 automatic
    uint8_t paragraph_level;

    /* Per-character arrays of the line, grown to the longest line seen. */
    size_t capacity;
    bidi_type *type_store, *orig_store;
    uint8_t *level_store;
    size_t *matching_pdi;   // per position: its matching PDI, for an isolate initiator
    size_t *positions;      // the members of every run sequence, sequence after sequence
    bool *in_sequence;      // per position
    size_t *bracket_match;  // per sequence index: the closing bracket of an opening one
    bidi_run_sequence *sequences;
    size_t nsequences;

    /* Directional status stack and the overflow counters of the explicit rules. */
    bidi_status dsstack[bidi_stack_entries];
    size_t ds_sp;
    size_t overflow_isolates, overflow_embeddings, valid_isolates;

    /* The sequence being resolved. */
    const size_t *seq;
    size_t seq_len;
    bidi_type sos, eos, embedding_direction;
    bidi_open_bracket bracket_stack[bidi_bracket_stack_entries];
    size_t bracket_sp;
};

inline constexpr uint32_t bidi_isolate_initiators =
    bidi_mask(bidi_type::LRI, bidi_type::RLI, bidi_type::FSI);
inline constexpr uint32_t bidi_removed_by_x9 = bidi_mask(
    bidi_type::RLE, bidi_type::LRE, bidi_type::RLO, bidi_type::LRO, bidi_type::PDF, bidi_type::BN);

inline bool bidi_odd(unsigned level)
{
    return (level & 1) != 0;
}

inline bidi_type bidi_direction_of_level(unsigned level)
{
    return bidi_odd(level) ? bidi_type::R : bidi_type::L;
}

/* The strong direction a resolved type counts as (numbers as R), or ON for a neutral. */
inline bidi_type bidi_strong_direction(bidi_type t)
{
    if (t == bidi_type::L)
        return bidi_type::L;
    if (bidi_in(t, bidi_mask(bidi_type::R, bidi_type::AL, bidi_type::EN, bidi_type::AN)))
        return bidi_type::R;
    return bidi_type::ON;
}

/* The type of the k-th character of the current sequence. */
inline bidi_type &bidi_seq_type(BidiContext *ctx, size_t k)
{
    return ctx->types[ctx->seq[k]];
}

/* explicit_levels.cpp */
void bidi_match_isolates(BidiContext *ctx);
bidi_type bidi_first_strong(const BidiContext *ctx, size_t from, size_t to);
void bidi_explicit_levels(BidiContext *ctx);

/* run_sequences.cpp */
void bidi_resolve_sequences(BidiContext *ctx);

/* weak_types.cpp */
void bidi_resolve_weak(BidiContext *ctx);

/* brackets.cpp */
void bidi_resolve_brackets(BidiContext *ctx);
