/*
 * ring: a sequence of pointers in a circular array whose size is a power of two. Reading by
 * position and adding or removing at either end take constant time; a change in the middle
 * moves the elements on its shorter side. The array doubles when full and halves when a
 * quarter full. Elements are the caller's and never null; the screens (terminal.h) keep their
 * lines in rings, and the scrollback its blocks.
 */
#pragma once

/* The smallest array, allocated at the first insertion; the ring never shrinks below it. */
constexpr int RING_MIN_CAPACITY = 16;

struct ring {
    void **slots;
    int capacity; /* a power of two, or 0 before the first insertion */
    int head;     /* slot of element 0 */
    int count;
};

ring *newring();
/* Frees the ring only; its elements stay where they are. */
void freering(ring *r);

inline int ring_count(const ring *r) { return r->count; }

/* The element at index, or null for an index outside 0..count-1. */
inline void *ring_index(const ring *r, int index)
{
    if (unsigned(index) >= unsigned(r->count))
        return nullptr;
    return r->slots[(r->head + index) & (r->capacity - 1)];
}

/* e inserted at index (0 to count); false, with nothing inserted, for any other index. */
bool ring_insert(ring *r, int index, void *e);
/* Removes and returns the element at index; null for a bad index. */
void *ring_remove(ring *r, int index);

/* Tests read the line stores through the positional tree234 calls (base/tree234.h); these are
 * the same calls on a ring, with the same answers for bad indices. */
inline int count234(ring *r) { return ring_count(r); }
inline void *index234(ring *r, int index) { return ring_index(r, index); }
inline void *addpos234(ring *r, void *e, int index)
{
    return ring_insert(r, index, e) ? e : nullptr;
}
inline void *delpos234(ring *r, int index) { return ring_remove(r, index); }
