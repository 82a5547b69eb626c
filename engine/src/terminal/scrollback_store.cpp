/*
 * Scrollback blocks (scrollback_store.h). A block holds consecutive lines: its header, their
 * bytes upward from it, and their start offsets downward from the block's end. Blocks are
 * mapped rather than taken from the heap, so a block that goes gives its pages back at once and
 * none sits in the heap as slack; one emptied block is kept, since a full scrollback empties
 * its oldest block about as often as it needs a new one. A line too long for a block gets a
 * block of its own, sized to it.
 */
#include "terminal/scrollback_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "base/memory.h"
#include "base/ring.h"

namespace {

constexpr size_t BLOCK_BYTES = 32 * 1024;

struct store_block {
    size_t bytes;   /* the mapping's size */
    uint64_t first; /* sequence number of its first line */
    uint32_t count; /* lines written to it, the oldest dropped ones included */
    size_t end;     /* offset just past its newest line */
};

constexpr size_t FIRST_LINE = sizeof(store_block);
static_assert(BLOCK_BYTES <= UINT16_MAX + 1, "start offsets take two bytes");

unsigned char *bytes_of(store_block *block) { return reinterpret_cast<unsigned char *>(block); }

/* Line j's start offset, in the table that grows down from the block's end. */
uint16_t &start_of(store_block *block, uint32_t j)
{
    auto *table_end = reinterpret_cast<uint16_t *>(bytes_of(block) + block->bytes);
    return table_end[-1 - ptrdiff_t(j)];
}

/* The room a line of len bytes takes in a block, its start offset included. */
size_t room_for(size_t len) { return len + sizeof(uint16_t); }

size_t own_block_bytes(size_t len)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (FIRST_LINE + room_for(len) + page - 1) / page * page;
}

}  // namespace

struct scrollback_store {
    ring *blocks;        /* store_block, oldest first; none while the store is empty */
    uint64_t oldest;     /* sequence number of line 0 */
    uint64_t next;       /* sequence number the next line pushed takes */
    store_block *spare;  /* an emptied block of BLOCK_BYTES, kept for the next one needed */
    size_t mapped;       /* bytes of every block mapped and not yet unmapped */
};

namespace {

store_block *block_at(const scrollback_store *store, int i)
{
    return static_cast<store_block *>(ring_index(store->blocks, i));
}

void unmap(scrollback_store *store, store_block *block)
{
    store->mapped -= block->bytes;
    munmap(block, block->bytes);
}

store_block *new_block(scrollback_store *store, size_t bytes, uint64_t first)
{
    store_block *block;
    if (bytes == BLOCK_BYTES && store->spare) {
        block = store->spare;
        store->spare = nullptr;
    } else {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            out_of_memory();
        block = static_cast<store_block *>(p);
        store->mapped += bytes;
    }
    *block = store_block{bytes, first, 0, FIRST_LINE};
    ring_insert(store->blocks, ring_count(store->blocks), block);
    return block;
}

void release(scrollback_store *store, store_block *block)
{
    if (block->bytes == BLOCK_BYTES && !store->spare)
        store->spare = block;
    else
        unmap(store, block);
}

/* Lines of block still in the store: the front block may start with dropped ones. */
uint64_t live_lines(const scrollback_store *store, const store_block *block)
{
    const uint64_t from = block->first > store->oldest ? block->first : store->oldest;
    return block->first + block->count - from;
}

/* The block holding sequence number seq: the last one starting at or before it. */
store_block *block_holding(const scrollback_store *store, uint64_t seq)
{
    int lo = 0, hi = ring_count(store->blocks) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (block_at(store, mid)->first <= seq)
            lo = mid;
        else
            hi = mid - 1;
    }
    return block_at(store, lo);
}

}  // namespace

scrollback_store *scrollback_new()
{
    scrollback_store *store = snew(scrollback_store);
    *store = scrollback_store{newring(), 0, 0, nullptr, 0};
    return store;
}

void scrollback_free(scrollback_store *store)
{
    if (!store)
        return;
    while (ring_count(store->blocks) > 0)
        unmap(store, static_cast<store_block *>(ring_remove(store->blocks, 0)));
    if (store->spare)
        unmap(store, store->spare);
    kx_assert(store->mapped == 0);
    freering(store->blocks);
    sfree(store);
}

int scrollback_count(const scrollback_store *store)
{
    return store ? int(store->next - store->oldest) : 0;
}

ptrlen scrollback_line(const scrollback_store *store, int index)
{
    if (unsigned(index) >= unsigned(scrollback_count(store)))
        return make_ptrlen(nullptr, 0);
    const uint64_t seq = store->oldest + uint64_t(index);
    store_block *block = block_holding(store, seq);
    const auto j = uint32_t(seq - block->first);
    const size_t start = start_of(block, j);
    const size_t end = j + 1 < block->count ? start_of(block, j + 1) : block->end;
    return make_ptrlen(bytes_of(block) + start, end - start);
}

void scrollback_push(scrollback_store *store, ptrlen encoded)
{
    kx_assert(store->next - store->oldest < uint64_t(INT32_MAX));
    store_block *block = block_at(store, ring_count(store->blocks) - 1);
    const size_t table = block ? sizeof(uint16_t) * block->count : 0;
    if (!block || block->bytes != BLOCK_BYTES ||
        block->end + room_for(encoded.len) + table > BLOCK_BYTES) {
        const size_t bytes = FIRST_LINE + room_for(encoded.len) <= BLOCK_BYTES
                                 ? BLOCK_BYTES
                                 : own_block_bytes(encoded.len);
        block = new_block(store, bytes, store->next);
    }
    // An own block's only line starts at FIRST_LINE, so every offset fits the table.
    start_of(block, block->count) = uint16_t(block->end);
    memcpy(bytes_of(block) + block->end, encoded.ptr, encoded.len);
    block->end += encoded.len;
    block->count++;
    store->next++;
}

void scrollback_drop_oldest(scrollback_store *store)
{
    kx_assert(scrollback_count(store) > 0);
    store->oldest++;
    store_block *front = block_at(store, 0);
    if (live_lines(store, front) == 0)
        release(store, static_cast<store_block *>(ring_remove(store->blocks, 0)));
}

void scrollback_drop_newest(scrollback_store *store)
{
    kx_assert(scrollback_count(store) > 0);
    store->next--;
    const int back_index = ring_count(store->blocks) - 1;
    store_block *back = block_at(store, back_index);
    back->count--;
    back->end = start_of(back, back->count);
    if (live_lines(store, back) == 0)
        release(store, static_cast<store_block *>(ring_remove(store->blocks, back_index)));
}

size_t scrollback_mapped_bytes(const scrollback_store *store) { return store->mapped; }
