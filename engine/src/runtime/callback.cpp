/*
 * The top-level callback queue: a singly linked FIFO list plus the one callback being run,
 * which is held apart so that it can queue or delete others while it runs.
 */
#include "runtime/callback.h"

#include "base/memory.h"

namespace {

struct Callback {
    toplevel_callback_fn_t fn;
    void *ctx;
    Callback *next;
};

Callback *queue_head = nullptr;
Callback *queue_tail = nullptr;
Callback *running = nullptr;

void run_idempotent_callback(void *ctx)
{
    auto *ic = static_cast<IdempotentCallback *>(ctx);
    ic->queued = false;
    ic->fn(ic->ctx);
}

bool is_for_context(void *pred_ctx, toplevel_callback_fn_t fn, void *ctx)
{
    if (ctx == pred_ctx)
        return true;
    return fn == run_idempotent_callback &&
           static_cast<IdempotentCallback *>(ctx)->ctx == pred_ctx;
}

}  // namespace

void queue_toplevel_callback(toplevel_callback_fn_t fn, void *ctx)
{
    Callback *cb = snew(Callback);
    cb->fn = fn;
    cb->ctx = ctx;
    cb->next = nullptr;
    if (queue_tail)
        queue_tail->next = cb;
    else
        queue_head = cb;
    queue_tail = cb;
}

void queue_idempotent_callback(IdempotentCallback *ic)
{
    if (ic->queued)
        return;
    ic->queued = true;
    queue_toplevel_callback(run_idempotent_callback, ic);
}

bool run_toplevel_callbacks()
{
    if (!queue_head)
        return false;
    running = queue_head;
    queue_head = running->next;
    if (!queue_head)
        queue_tail = nullptr;
    running->fn(running->ctx);
    sfree(running);
    running = nullptr;
    return true;
}

bool toplevel_callback_pending() { return queue_head != nullptr || running != nullptr; }

void delete_callbacks(callback_predicate_fn_t predicate, void *pred_ctx)
{
    Callback **link = &queue_head;
    queue_tail = nullptr;
    while (Callback *cb = *link) {
        if (predicate(pred_ctx, cb->fn, cb->ctx)) {
            // A dropped idempotent callback must be queueable again.
            if (cb->fn == run_idempotent_callback)
                static_cast<IdempotentCallback *>(cb->ctx)->queued = false;
            *link = cb->next;
            sfree(cb);
        } else {
            queue_tail = cb;
            link = &cb->next;
        }
    }
}

void delete_callbacks_for_context(void *ctx) { delete_callbacks(is_for_context, ctx); }
