/*
 * Paired brackets of one isolating run sequence (rule N0): pairing on a bounded stack, then
 * giving each pair the direction of the strong text inside it or, failing that, before it.
 * Works on the current sequence of the context set up by bidi/run_sequences.cpp.
 */
#include "bidi/bidi_data.h"
#include "bidi/context.h"

namespace {

using enum bidi_type;

/* BD16: bracket_match[k] becomes the closing partner of each opening bracket k. */
void pair_brackets(BidiContext *ctx)
{
    ctx->bracket_sp = 0;
    for (size_t k = 0; k < ctx->seq_len; k++)
        ctx->bracket_match[k] = bidi_none;

    for (size_t k = 0; k < ctx->seq_len; k++) {
        // Only a bracket still neutral pairs: an override has made the others strong.
        if (bidi_seq_type(ctx, k) != ON)
            continue;
        const bidi_bracket *b = bidi_find_bracket(ctx->text[ctx->seq[k]].display_cp);
        if (!b)
            continue;
        if (b->kind == bracket_kind::open) {
            if (ctx->bracket_sp == bidi_bracket_stack_entries)
                return;  // too deep: the pairs found so far stand
            ctx->bracket_stack[ctx->bracket_sp++] = {b->paired, k};
            continue;
        }
        for (size_t s = ctx->bracket_sp; s-- > 0;) {
            const uint32_t closer = ctx->bracket_stack[s].closer;
            if (closer == b->cp || (b->equivalent && closer == b->equivalent)) {
                ctx->bracket_match[ctx->bracket_stack[s].index] = k;
                ctx->bracket_sp = s;
                break;
            }
        }
    }
}

/* The direction of the nearest strong character before sequence index k, else sos. */
bidi_type direction_before(BidiContext *ctx, size_t k)
{
    while (k-- > 0) {
        const bidi_type d = bidi_strong_direction(bidi_seq_type(ctx, k));
        if (d != ON)
            return d;
    }
    return ctx->sos;
}

/* The direction a pair takes, or ON when it has no strong text inside. */
bidi_type pair_direction(BidiContext *ctx, size_t open, size_t close)
{
    bool opposite_inside = false;
    for (size_t k = open + 1; k < close; k++) {
        const bidi_type d = bidi_strong_direction(bidi_seq_type(ctx, k));
        if (d == ctx->embedding_direction)
            return d;
        opposite_inside |= d != ON;
    }
    return opposite_inside ? direction_before(ctx, open) : ON;
}

/* A bracket takes its new type, and so do the marks that were on it. */
void set_bracket(BidiContext *ctx, size_t k, bidi_type t)
{
    bidi_seq_type(ctx, k) = t;
    for (size_t j = k + 1; j < ctx->seq_len; j++) {
        if (bidi_seq_type(ctx, j) == BN)
            continue;
        if (ctx->orig_types[ctx->seq[j]] != NSM)
            break;
        bidi_seq_type(ctx, j) = t;
    }
}

}  // namespace

void bidi_resolve_brackets(BidiContext *ctx)
{
    pair_brackets(ctx);
    for (size_t open = 0; open < ctx->seq_len; open++) {
        const size_t close = ctx->bracket_match[open];
        if (close == bidi_none)
            continue;
        const bidi_type d = pair_direction(ctx, open, close);
        if (d == ON)
            continue;
        set_bracket(ctx, open, d);
        set_bracket(ctx, close, d);
    }
}
