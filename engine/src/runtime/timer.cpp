/*
 * Timers in two counted trees (base/tree234.h): the pending timers in due order relative
 * to the last clock reading, and the contexts that have not been expired. Nothing is told when
 * the first timer changes: the application's repeating tick finds due work by itself.
 */
#include "runtime/timer.h"

#include <cstring>

#include "base/memory.h"
#include "base/tree234.h"
#include "platform/clock.h"

namespace {

struct Timer {
    timer_fn_t fn;
    void *ctx;
    uint64_t due;
    uint64_t set;
};

/* How far the clock may step back behind a timer's set time before the due test gives up. */
constexpr uint64_t clock_slack = 10;

tree234 *timers = nullptr;
tree234 *live_contexts = nullptr;
uint64_t now = 0;

template <typename T> int order(T a, T b) { return a < b ? -1 : a > b ? 1 : 0; }

int compare_timers(void *av, void *bv)
{
    const auto *a = static_cast<Timer *>(av);
    const auto *b = static_cast<Timer *>(bv);
    // Signed distance from now keeps the order right across a clock wrap.
    if (int c = order(int64_t(a->due - now), int64_t(b->due - now)))
        return c;
    if (int c = memcmp(&a->fn, &b->fn, sizeof a->fn))
        return c;
    return order(reinterpret_cast<uintptr_t>(a->ctx), reinterpret_cast<uintptr_t>(b->ctx));
}

int compare_contexts(void *a, void *b)
{
    return order(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));
}

void init_timers()
{
    if (!timers) {
        timers = newtree234(compare_timers);
        live_contexts = newtree234(compare_contexts);
    }
}

/* Wrap-safe "strictly after": both sides are measured from just before the time set. */
bool is_due(const Timer *t)
{
    const uint64_t base = t->set - clock_slack;
    return now - base > t->due - base;
}

}  // namespace

uint64_t schedule_timer(int ticks, timer_fn_t fn, void *ctx)
{
    init_timers();
    now = getticks();
    Timer *t = snew(Timer);
    t->fn = fn;
    t->ctx = ctx;
    t->due = now + uint64_t(ticks < 1 ? 1 : ticks);
    t->set = now;
    const uint64_t due = t->due;
    if (add234(timers, t) != t)
        sfree(t);
    add234(live_contexts, ctx);
    return due;
}

bool run_timers(uint64_t, uint64_t *next)
{
    init_timers();
    now = getticks();
    while (Timer *first = static_cast<Timer *>(index234(timers, 0))) {
        if (!find234(live_contexts, first->ctx, nullptr)) {
            delpos234(timers, 0);
            sfree(first);
        } else if (is_due(first)) {
            delpos234(timers, 0);
            first->fn(first->ctx, first->due);
            sfree(first);
        } else {
            *next = first->due;
            return true;
        }
    }
    return false;
}

void expire_timer_context(void *ctx)
{
    init_timers();
    del234(live_contexts, ctx);
}
