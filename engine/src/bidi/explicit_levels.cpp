/*
 * Explicit levels of one paragraph: matching isolate initiators with their PDIs, the first
 * strong character of a stretch, the embedding, override and isolate rules on the directional
 * status stack, and the retirement of formatting characters to BN. Called by bidi/paragraph.cpp.
 */
#include "base/memory.h"
#include "bidi/context.h"

namespace {

using enum bidi_type;

uint8_t least_odd_above(uint8_t level)
{
    return static_cast<uint8_t>((level + 1) | 1);
}

uint8_t least_even_above(uint8_t level)
{
    return static_cast<uint8_t>((level + 2) & ~1);
}

const bidi_status &top(const BidiContext *ctx)
{
    return ctx->dsstack[ctx->ds_sp - 1];
}

void push(BidiContext *ctx, uint8_t level, bidi_override override_status, bool isolate)
{
    kx_assert(ctx->ds_sp < bidi_stack_entries);
    ctx->dsstack[ctx->ds_sp++] = {level, override_status, isolate};
}

/* The current level, and under an override the overriding direction as the type. */
void take_current(BidiContext *ctx, size_t i)
{
    const bidi_status &s = top(ctx);
    ctx->levels[i] = s.level;
    if (s.override_status != bidi_override::none)
        ctx->types[i] = s.override_status == bidi_override::rtl ? R : L;
}

void embedding_or_override(BidiContext *ctx, size_t i)
{
    const bidi_type t = ctx->types[i];
    const uint8_t current = top(ctx).level;
    ctx->levels[i] = current;
    const bool rtl = t == RLE || t == RLO;
    const uint8_t level = rtl ? least_odd_above(current) : least_even_above(current);
    if (level <= bidi_max_depth && ctx->overflow_isolates == 0 && ctx->overflow_embeddings == 0) {
        const bidi_override o = t == RLO   ? bidi_override::rtl
                                : t == LRO ? bidi_override::ltr
                                           : bidi_override::none;
        push(ctx, level, o, false);
    } else if (ctx->overflow_isolates == 0) {
        ctx->overflow_embeddings++;
    }
}

void isolate_initiator(BidiContext *ctx, size_t i)
{
    if (ctx->types[i] == FSI) {
        const size_t end = ctx->matching_pdi[i] == bidi_none ? ctx->textlen : ctx->matching_pdi[i];
        ctx->types[i] = bidi_first_strong(ctx, i + 1, end) == R ? RLI : LRI;
    }
    const bool rtl = ctx->types[i] == RLI;
    const uint8_t current = top(ctx).level;
    take_current(ctx, i);
    const uint8_t level = rtl ? least_odd_above(current) : least_even_above(current);
    if (level <= bidi_max_depth && ctx->overflow_isolates == 0 && ctx->overflow_embeddings == 0) {
        ctx->valid_isolates++;
        push(ctx, level, bidi_override::none, true);
    } else {
        ctx->overflow_isolates++;
    }
}

void pop_directional_isolate(BidiContext *ctx, size_t i)
{
    if (ctx->overflow_isolates > 0) {
        ctx->overflow_isolates--;
    } else if (ctx->valid_isolates > 0) {
        ctx->overflow_embeddings = 0;
        while (!top(ctx).isolate)
            ctx->ds_sp--;
        ctx->ds_sp--;
        ctx->valid_isolates--;
    }
    take_current(ctx, i);
}

void pop_directional_format(BidiContext *ctx, size_t i)
{
    if (ctx->overflow_isolates == 0) {
        if (ctx->overflow_embeddings > 0)
            ctx->overflow_embeddings--;
        else if (!top(ctx).isolate && ctx->ds_sp >= 2)
            ctx->ds_sp--;
    }
    ctx->levels[i] = top(ctx).level;
}

/* Formatting characters and BNs become BN; a run of them shares its first member's level. */
void retire_formatting_characters(BidiContext *ctx)
{
    for (size_t i = 0; i < ctx->textlen; i++) {
        if (!bidi_in(ctx->types[i], bidi_removed_by_x9))
            continue;
        ctx->types[i] = BN;
        if (i > 0 && ctx->types[i - 1] == BN)
            ctx->levels[i] = ctx->levels[i - 1];
    }
}

}  // namespace

/*
 * Pairs every isolate initiator with the PDI that closes it, or bidi_none. Pending initiators
 * are chained through their own slots, so no separate stack is needed.
 */
void bidi_match_isolates(BidiContext *ctx)
{
    size_t pending = bidi_none;
    for (size_t i = 0; i < ctx->textlen; i++) {
        const bidi_type t = ctx->orig_types[i];
        if (bidi_in(t, bidi_isolate_initiators)) {
            ctx->matching_pdi[i] = pending;
            pending = i;
        } else if (t == PDI && pending != bidi_none) {
            const size_t opener = pending;
            pending = ctx->matching_pdi[opener];
            ctx->matching_pdi[opener] = i;
        }
    }
    while (pending != bidi_none) {
        const size_t next = ctx->matching_pdi[pending];
        ctx->matching_pdi[pending] = bidi_none;
        pending = next;
    }
}

/* L or R (for R and AL) of the first strong character in [from, to) outside isolates, else ON. */
bidi_type bidi_first_strong(const BidiContext *ctx, size_t from, size_t to)
{
    for (size_t i = from; i < to; i++) {
        const bidi_type t = ctx->orig_types[i];
        if (bidi_in(t, bidi_isolate_initiators)) {
            if (ctx->matching_pdi[i] == bidi_none)
                break;
            i = ctx->matching_pdi[i];
        } else if (t == L) {
            return L;
        } else if (t == R || t == AL) {
            return R;
        }
    }
    return ON;
}

void bidi_explicit_levels(BidiContext *ctx)
{
    ctx->ds_sp = 0;
    ctx->overflow_isolates = ctx->overflow_embeddings = ctx->valid_isolates = 0;
    push(ctx, ctx->paragraph_level, bidi_override::none, false);

    for (size_t i = 0; i < ctx->textlen; i++) {
        switch (ctx->types[i]) {
        case RLE: case LRE: case RLO: case LRO:
            embedding_or_override(ctx, i);
            break;
        case RLI: case LRI: case FSI:
            isolate_initiator(ctx, i);
            break;
        case PDI:
            pop_directional_isolate(ctx, i);
            break;
        case PDF:
            pop_directional_format(ctx, i);
            break;
        case BN:
            ctx->levels[i] = top(ctx).level;
            break;
        case B:
            // Only ever last: the line is cut into paragraphs after each one.
            ctx->levels[i] = ctx->paragraph_level;
            break;
        default:
            take_current(ctx, i);
            break;
        }
    }
    retire_formatting_characters(ctx);
}
