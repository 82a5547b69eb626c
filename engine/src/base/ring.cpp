/*
 * The ring's array (base/ring.h). Positions are offsets from the head slot, masked by the
 * capacity; a change at index i shifts the i elements before it or the count - i after it,
 * whichever are fewer, so the ends cost nothing to reach.
 */
#include "base/ring.h"

#include "base/memory.h"

#include <climits>

namespace {

void *&slot(ring *r, int index) { return r->slots[(r->head + index) & (r->capacity - 1)]; }

/* The elements, in order, moved to the start of a new array of the given capacity. */
void reshape(ring *r, int capacity)
{
    void **slots = snewn(size_t(capacity), void *);
    for (int i = 0; i < r->count; i++)
        slots[i] = slot(r, i);
    sfree(r->slots);
    r->slots = slots;
    r->capacity = capacity;
    r->head = 0;
}

}  // namespace

ring *newring()
{
    ring *r = snew(ring);
    *r = ring{};
    return r;
}

void freering(ring *r)
{
    if (!r)
        return;
    sfree(r->slots);
    sfree(r);
}

bool ring_insert(ring *r, int index, void *e)
{
    if (index < 0 || index > r->count)
        return false;
    kx_assert(e);
    if (r->count == r->capacity) {
        kx_assert(r->capacity <= INT_MAX / 2);
        reshape(r, r->capacity ? r->capacity * 2 : RING_MIN_CAPACITY);
    }
    if (index < r->count - index) {
        r->head = (r->head - 1) & (r->capacity - 1);
        for (int i = 0; i < index; i++)
            slot(r, i) = slot(r, i + 1);
    } else {
        for (int i = r->count; i > index; i--)
            slot(r, i) = slot(r, i - 1);
    }
    slot(r, index) = e;
    r->count++;
    return true;
}

void *ring_remove(ring *r, int index)
{
    void *e = ring_index(r, index);
    if (!e)
        return nullptr;
    if (index < r->count - 1 - index) {
        for (int i = index; i > 0; i--)
            slot(r, i) = slot(r, i - 1);
        r->head = (r->head + 1) & (r->capacity - 1);
    } else {
        for (int i = index; i < r->count - 1; i++)
            slot(r, i) = slot(r, i + 1);
    }
    r->count--;
    if (r->capacity > RING_MIN_CAPACITY && r->count <= r->capacity / 4)
        reshape(r, r->capacity / 2);
    return e;
}
