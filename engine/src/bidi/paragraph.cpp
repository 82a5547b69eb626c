/*
 * Entry points of the bidirectional algorithm and the work on whole paragraphs: the context's
 * line arrays, the cut of a line into paragraphs, the paragraph level, and the line rules
 * (separator levels, mirroring, reversal). The rules in between are in the other bidi/ units.
 */
#include <algorithm>

#include "base/memory.h"
#include "bidi/bidi_data.h"
#include "bidi/context.h"

namespace {

using enum bidi_type;

void ensure_capacity(BidiContext *ctx, size_t count)
{
    if (count <= ctx->capacity)
        return;
    ctx->type_store = sresize(ctx->type_store, count, bidi_type);
    ctx->orig_store = sresize(ctx->orig_store, count, bidi_type);
    ctx->level_store = sresize(ctx->level_store, count, uint8_t);
    ctx->matching_pdi = sresize(ctx->matching_pdi, count, size_t);
    ctx->positions = sresize(ctx->positions, count, size_t);
    ctx->in_sequence = sresize(ctx->in_sequence, count, bool);
    ctx->bracket_match = sresize(ctx->bracket_match, count, size_t);
    ctx->sequences = sresize(ctx->sequences, count, bidi_run_sequence);
    ctx->capacity = count;
}

bool needs_reordering(const BidiContext *ctx)
{
    if (ctx->direction < 0)
        return true;
    return std::any_of(ctx->orig_types, ctx->orig_types + ctx->textlen,
                       [](bidi_type t) { return bidi_in(t, bidi_active_types); });
}

/* P2, P3. */
uint8_t paragraph_level(const BidiContext *ctx)
{
    if (ctx->direction != 0)
        return ctx->direction < 0 ? 1 : 0;
    return bidi_first_strong(ctx, 0, ctx->textlen) == R ? 1 : 0;
}

/* L1: separators, and the whitespace and formatting before them or at the end, go back to
 * the paragraph level. */
void reset_separator_levels(BidiContext *ctx)
{
    constexpr uint32_t trailing =
        bidi_mask(WS) | bidi_isolate_initiators | bidi_mask(PDI) | bidi_removed_by_x9;
    auto reset_run_before = [ctx](size_t end) {
        for (size_t j = end; j-- > 0 && bidi_in(ctx->orig_types[j], trailing);)
            ctx->levels[j] = ctx->paragraph_level;
    };
    for (size_t i = 0; i < ctx->textlen; i++) {
        if (bidi_in(ctx->orig_types[i], bidi_mask(S, B))) {
            ctx->levels[i] = ctx->paragraph_level;
            reset_run_before(i);
        }
    }
    reset_run_before(ctx->textlen);
}

/* The formatting characters take the level of what precedes them, so they travel with it. */
void level_formatting_characters(BidiContext *ctx)
{
    for (size_t i = 0; i < ctx->textlen; i++) {
        if (bidi_in(ctx->orig_types[i], bidi_removed_by_x9))
            ctx->levels[i] = i > 0 ? ctx->levels[i - 1] : ctx->paragraph_level;
    }
}

/* L4. */
void mirror_glyphs(BidiContext *ctx)
{
    for (size_t i = 0; i < ctx->textlen; i++) {
        if (bidi_odd(ctx->levels[i]))
            ctx->text[i].display_cp = bidi_mirrored(ctx->text[i].display_cp);
    }
}

/* L2: from the highest level down to 1, reverse every run at that level or above. */
void reverse_runs(BidiContext *ctx)
{
    const size_t n = ctx->textlen;
    const uint8_t highest = *std::max_element(ctx->levels, ctx->levels + n);
    for (uint8_t level = highest; level >= 1; level--) {
        size_t i = 0;
        while (i < n) {
            if (ctx->levels[i] < level) {
                i++;
                continue;
            }
            size_t end = i;
            while (end < n && ctx->levels[end] >= level)
                end++;
            std::reverse(ctx->text + i, ctx->text + end);
            std::reverse(ctx->levels + i, ctx->levels + end);
            i = end;
        }
    }
}

/* One paragraph: `count` records from `start`, the looked-up types already in orig_store. */
void resolve_paragraph(BidiContext *ctx, bidi_char *line, size_t start, size_t count)
{
    ctx->text = line + start;
    ctx->textlen = count;
    ctx->types = ctx->type_store + start;
    ctx->orig_types = ctx->orig_store + start;
    ctx->levels = ctx->level_store + start;
    if (!needs_reordering(ctx))
        return;
    std::copy_n(ctx->orig_types, count, ctx->types);

    bidi_match_isolates(ctx);
    ctx->paragraph_level = paragraph_level(ctx);
    bidi_explicit_levels(ctx);
    bidi_resolve_sequences(ctx);
    reset_separator_levels(ctx);
    level_formatting_characters(ctx);
    mirror_glyphs(ctx);
    reverse_runs(ctx);
}

}  // namespace

BidiContext *bidi_new_context()
{
    BidiContext *ctx = snew(BidiContext);
    *ctx = BidiContext{};
    return ctx;
}

void bidi_free_context(BidiContext *ctx)
{
    if (!ctx)
        return;
    sfree(ctx->type_store);
    sfree(ctx->orig_store);
    sfree(ctx->level_store);
    sfree(ctx->matching_pdi);
    sfree(ctx->positions);
    sfree(ctx->in_sequence);
    sfree(ctx->bracket_match);
    sfree(ctx->sequences);
    sfree(ctx);
}

/*
 * A paragraph separator ends a paragraph wherever it stands (the remote side may put one
 * mid-line), so each paragraph of the line is resolved and reordered on its own.
 */
size_t do_bidi_test(BidiContext *ctx, bidi_char *text, size_t count, int direction)
{
    if (count == 0)
        return 0;
    ensure_capacity(ctx, count);
    ctx->direction = direction;
    bool active = direction < 0;
    for (size_t i = 0; i < count; i++) {
        ctx->orig_store[i] = bidi_getType(text[i].display_cp);
        active |= bidi_in(ctx->orig_store[i], bidi_active_types);
    }
    if (!active)
        return count;

    size_t start = 0;
    for (size_t i = 0; i < count; i++) {
        if (ctx->orig_store[i] == B || i + 1 == count) {
            resolve_paragraph(ctx, text, start, i + 1 - start);
            start = i + 1;
        }
    }
    return count;
}

void do_bidi(BidiContext *ctx, bidi_char *text, size_t count)
{
    do_bidi_test(ctx, text, count, 0);
}
