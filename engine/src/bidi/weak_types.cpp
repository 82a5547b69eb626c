/*
 * Weak types of one isolating run sequence (rules W1 to W7), on the current sequence of the
 * context set up by bidi/run_sequences.cpp. BNs are stepped over, or join the ET, ES and CS
 * runs next to them, as for an algorithm that keeps the formatting characters.
 */
#include "bidi/context.h"

namespace {

using enum bidi_type;

size_t previous_non_bn(BidiContext *ctx, size_t k)
{
    while (k-- > 0) {
        if (bidi_seq_type(ctx, k) != BN)
            return k;
    }
    return bidi_none;
}

size_t next_non_bn(BidiContext *ctx, size_t k)
{
    while (++k < ctx->seq_len) {
        if (bidi_seq_type(ctx, k) != BN)
            return k;
    }
    return bidi_none;
}

/* W1: a non-spacing mark takes the type before it (ON after an isolate initiator or PDI). */
void resolve_marks(BidiContext *ctx)
{
    bidi_type previous = ctx->sos;
    for (size_t k = 0; k < ctx->seq_len; k++) {
        bidi_type &t = bidi_seq_type(ctx, k);
        if (t == BN)
            continue;
        if (t == NSM)
            t = bidi_in(previous, bidi_isolate_initiators | bidi_mask(PDI)) ? ON : previous;
        previous = t;
    }
}

/* W2: European digits after Arabic letters are Arabic numbers. W3: AL is R. */
void resolve_arabic_context(BidiContext *ctx)
{
    bidi_type strong = ctx->sos;
    for (size_t k = 0; k < ctx->seq_len; k++) {
        bidi_type &t = bidi_seq_type(ctx, k);
        if (t == L || t == R || t == AL)
            strong = t;
        if (t == EN && strong == AL)
            t = AN;
        else if (t == AL)
            t = R;
    }
}

/* W4: one separator between two numbers of a kind joins them. */
void resolve_separators(BidiContext *ctx)
{
    for (size_t k = 0; k < ctx->seq_len; k++) {
        bidi_type &t = bidi_seq_type(ctx, k);
        if (t != ES && t != CS)
            continue;
        const size_t p = previous_non_bn(ctx, k), n = next_non_bn(ctx, k);
        if (p == bidi_none || n == bidi_none)
            continue;
        const bidi_type before = bidi_seq_type(ctx, p), after = bidi_seq_type(ctx, n);
        if (before != after)
            continue;
        if (before == EN || (before == AN && t == CS))
            t = before;
    }
}

/* W5: a run of terminators (with the BNs among and beside them) next to a digit is digits. */
void resolve_terminators(BidiContext *ctx)
{
    size_t k = 0;
    while (k < ctx->seq_len) {
        const size_t start = k;
        bool has_terminator = false;
        for (; k < ctx->seq_len && bidi_in(bidi_seq_type(ctx, k), bidi_mask(ET, BN)); k++)
            has_terminator |= bidi_seq_type(ctx, k) == ET;
        if (!has_terminator) {
            k = start + 1;
            continue;
        }
        const bool digit_before = start > 0 && bidi_seq_type(ctx, start - 1) == EN;
        const bool digit_after = k < ctx->seq_len && bidi_seq_type(ctx, k) == EN;
        if (digit_before || digit_after) {
            for (size_t j = start; j < k; j++)
                bidi_seq_type(ctx, j) = EN;
        }
    }
}

/* W6: separators and terminators left over are neutral, and so are the BNs beside them. */
void neutralise_separators(BidiContext *ctx)
{
    for (size_t k = 0; k < ctx->seq_len; k++) {
        if (!bidi_in(bidi_seq_type(ctx, k), bidi_mask(ES, ET, CS)))
            continue;
        bidi_seq_type(ctx, k) = ON;
        for (size_t j = k; j-- > 0 && bidi_seq_type(ctx, j) == BN;)
            bidi_seq_type(ctx, j) = ON;
        for (size_t j = k + 1; j < ctx->seq_len && bidi_seq_type(ctx, j) == BN; j++)
            bidi_seq_type(ctx, j) = ON;
    }
}

/* W7: European digits in left-to-right context count as L. */
void resolve_european_digits(BidiContext *ctx)
{
    bidi_type strong = ctx->sos;
    for (size_t k = 0; k < ctx->seq_len; k++) {
        bidi_type &t = bidi_seq_type(ctx, k);
        if (t == L || t == R)
            strong = t;
        else if (t == EN && strong == L)
            t = L;
    }
}

}  // namespace

void bidi_resolve_weak(BidiContext *ctx)
{
    resolve_marks(ctx);
    resolve_arabic_context(ctx);
    resolve_separators(ctx);
    resolve_terminators(ctx);
    neutralise_separators(ctx);
    resolve_european_digits(ctx);
}
