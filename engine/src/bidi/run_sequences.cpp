/*
 * Isolating run sequences of one paragraph: chaining level runs across isolates, their start
 * and end types, and the resolution of each sequence in turn: weak types (bidi/weak_types.cpp),
 * paired brackets (bidi/brackets.cpp), then the neutral and implicit rules here.
 */
#include <algorithm>

#include "bidi/context.h"

namespace {

using enum bidi_type;

constexpr uint32_t neutral_or_isolate =
    bidi_mask(B, S, WS, ON, LRI, RLI, FSI, PDI);

/* The level of the nearest non-BN character before i (or after it), else the paragraph's. */
uint8_t level_before(const BidiContext *ctx, size_t i)
{
    while (i-- > 0) {
        if (ctx->types[i] != BN)
            return ctx->levels[i];
    }
    return ctx->paragraph_level;
}

uint8_t level_after(const BidiContext *ctx, size_t i)
{
    while (++i < ctx->textlen) {
        if (ctx->types[i] != BN)
            return ctx->levels[i];
    }
    return ctx->paragraph_level;
}

/* Appends the sequence that starts at `start`: its level run, continued after each isolate. */
void collect_sequence(BidiContext *ctx, size_t start, size_t *npositions)
{
    bidi_run_sequence &seq = ctx->sequences[ctx->nsequences++];
    seq.first = *npositions;
    const uint8_t level = ctx->levels[start];
    size_t i = start;
    for (;;) {
        for (; i < ctx->textlen && ctx->levels[i] == level; i++) {
            ctx->positions[(*npositions)++] = i;
            ctx->in_sequence[i] = true;
        }
        const size_t last = i - 1;
        if (!bidi_in(ctx->orig_types[last], bidi_isolate_initiators) ||
            ctx->matching_pdi[last] == bidi_none)
            break;
        i = ctx->matching_pdi[last];
    }
    seq.last = *npositions;

    const size_t first_char = ctx->positions[seq.first];
    const size_t last_char = ctx->positions[seq.last - 1];
    seq.sos = bidi_direction_of_level(std::max(level, level_before(ctx, first_char)));
    const uint8_t next = bidi_in(ctx->orig_types[last_char], bidi_isolate_initiators)
                             ? ctx->paragraph_level
                             : level_after(ctx, last_char);
    seq.eos = bidi_direction_of_level(std::max(level, next));
}

/* N1, N2: a run of neutrals (BNs inside joining it) takes the direction of both its sides
 * when they agree, the embedding direction otherwise. */
void resolve_neutrals(BidiContext *ctx)
{
    size_t k = 0;
    while (k < ctx->seq_len) {
        if (!bidi_in(bidi_seq_type(ctx, k), neutral_or_isolate | bidi_mask(BN))) {
            k++;
            continue;
        }
        const size_t start = k;
        bool has_neutral = false;
        for (; k < ctx->seq_len && bidi_in(bidi_seq_type(ctx, k), neutral_or_isolate | bidi_mask(BN));
             k++)
            has_neutral |= bidi_seq_type(ctx, k) != BN;
        if (!has_neutral)
            continue;
        const bidi_type before =
            start > 0 ? bidi_strong_direction(bidi_seq_type(ctx, start - 1)) : ctx->sos;
        const bidi_type after =
            k < ctx->seq_len ? bidi_strong_direction(bidi_seq_type(ctx, k)) : ctx->eos;
        const bidi_type resolved = before == after ? before : ctx->embedding_direction;
        for (size_t j = start; j < k; j++)
            bidi_seq_type(ctx, j) = resolved;
    }
}

/* I1, I2. */
void resolve_implicit_levels(BidiContext *ctx)
{
    for (size_t k = 0; k < ctx->seq_len; k++) {
        const bidi_type t = bidi_seq_type(ctx, k);
        uint8_t &level = ctx->levels[ctx->seq[k]];
        if (t == BN)
            continue;
        if (!bidi_odd(level)) {
            if (t == R)
                level += 1;
            else if (t == AN || t == EN)
                level += 2;
        } else if (t == L || t == EN || t == AN) {
            level += 1;
        }
    }
}

}  // namespace

void bidi_resolve_sequences(BidiContext *ctx)
{
    ctx->nsequences = 0;
    size_t npositions = 0;
    std::fill_n(ctx->in_sequence, ctx->textlen, false);
    for (size_t i = 0; i < ctx->textlen; i++) {
        if (!ctx->in_sequence[i])
            collect_sequence(ctx, i, &npositions);
    }

    // The start and end types come from the explicit levels, so all are fixed before any
    // sequence changes a level.
    for (size_t n = 0; n < ctx->nsequences; n++) {
        const bidi_run_sequence &seq = ctx->sequences[n];
        ctx->seq = ctx->positions + seq.first;
        ctx->seq_len = seq.last - seq.first;
        ctx->sos = seq.sos;
        ctx->eos = seq.eos;
        ctx->embedding_direction = bidi_direction_of_level(ctx->levels[ctx->seq[0]]);
        bidi_resolve_weak(ctx);
        bidi_resolve_brackets(ctx);
        resolve_neutrals(ctx);
        resolve_implicit_levels(ctx);
    }
}
