/*
 * The engine's global queue of top-level callbacks: short work (a repaint, the next piece of a
 * paste) queued by any terminal and run one at a time by the tick runner (runtime/tick.h).
 * Freeing a terminal removes its queued callbacks without running them.
 */
#pragma once

using toplevel_callback_fn_t = void (*)(void *ctx);

/* A callback that sits in the queue at most once until it has run. */
struct IdempotentCallback {
    toplevel_callback_fn_t fn;
    void *ctx;
    bool queued;
};

void queue_toplevel_callback(toplevel_callback_fn_t fn, void *ctx);
void queue_idempotent_callback(IdempotentCallback *ic);

/* Runs the first queued callback; false when the queue was empty. */
bool run_toplevel_callbacks();
/* True while a callback is queued or running. */
bool toplevel_callback_pending();

/* Drops, unrun, every queued callback the predicate accepts, given (predicate ctx, fn, ctx). */
using callback_predicate_fn_t = bool (*)(void *pred_ctx, toplevel_callback_fn_t fn, void *ctx);
void delete_callbacks(callback_predicate_fn_t predicate, void *pred_ctx);
/* Drops every queued callback for ctx, including idempotent callbacks whose context is ctx. */
void delete_callbacks_for_context(void *ctx);
