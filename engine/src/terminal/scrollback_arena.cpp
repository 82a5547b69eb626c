/*
 * Scrollback line blocks (scrollback_arena.h). A block is aligned to its own size, so the block
 * of a line is its address with the low bits cleared; a line longer than a block gets a block
 * of its own, a whole number of block sizes long, with the line at its start.
 */
#include "terminal/scrollback_arena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "terminal/compressed_line.h"

namespace {

/* Below the allocator's mapping threshold, so blocks come from the heap like other memory. */
constexpr size_t BLOCK_BYTES = 32 * 1024;

struct arena_block {
    size_t live; /* lines stored here and not yet released */
};

constexpr size_t FIRST_LINE = sizeof(arena_block);

/* A line's bytes in a block, header included, keeping the next header aligned. */
size_t stored_size(size_t len)
{
    constexpr size_t align = alignof(compressed_line);
    return (sizeof(compressed_line) + len + align - 1) & ~(align - 1);
}

arena_block *new_block(size_t bytes)
{
    void *p = aligned_alloc(BLOCK_BYTES, bytes);
    if (!p)
        out_of_memory();
    auto *block = static_cast<arena_block *>(p);
    block->live = 0;
    return block;
}

arena_block *block_of(const compressed_line *cline)
{
    return reinterpret_cast<arena_block *>(reinterpret_cast<uintptr_t>(cline) &
                                           ~uintptr_t(BLOCK_BYTES - 1));
}

unsigned char *block_bytes(arena_block *block) { return reinterpret_cast<unsigned char *>(block); }

}  // namespace

struct scrollback_arena {
    arena_block *current; /* the block new lines go into */
    size_t used;          /* bytes of it taken, its header included */
};

compressed_line *arena_store(scrollback_arena *&arena, const void *bytes, size_t len)
{
    kx_assert(len <= UINT32_MAX);
    if (!arena) {
        arena = snew(scrollback_arena);
        *arena = scrollback_arena{new_block(BLOCK_BYTES), FIRST_LINE};
    }
    const size_t size = stored_size(len);
    unsigned char *at;
    if (FIRST_LINE + size > BLOCK_BYTES) {
        arena_block *own = new_block((FIRST_LINE + size + BLOCK_BYTES - 1) & ~(BLOCK_BYTES - 1));
        own->live = 1;
        at = block_bytes(own) + FIRST_LINE;
    } else {
        if (arena->used + size > BLOCK_BYTES) {
            // A block still holding lines is freed by the release of its last one.
            if (arena->current->live > 0)
                arena->current = new_block(BLOCK_BYTES);
            arena->used = FIRST_LINE;
        }
        at = block_bytes(arena->current) + arena->used;
        arena->used += size;
        arena->current->live++;
    }
    auto *cline = reinterpret_cast<compressed_line *>(at);
    cline->len = uint32_t(len);
    memcpy(cline + 1, bytes, len);
    return cline;
}

void arena_release(scrollback_arena *arena, compressed_line *cline)
{
    arena_block *block = block_of(cline);
    kx_assert(block->live > 0);
    if (block != arena->current) {
        if (--block->live == 0)
            free(block);
        return;
    }
    // The newest line's room is taken again, as is a whole block left empty.
    const unsigned char *end = reinterpret_cast<unsigned char *>(cline) + stored_size(cline->len);
    if (end == block_bytes(block) + arena->used)
        arena->used -= stored_size(cline->len);
    if (--block->live == 0)
        arena->used = FIRST_LINE;
}

void arena_free(scrollback_arena *&arena)
{
    if (!arena)
        return;
    kx_assert(arena->current->live == 0);
    free(arena->current);
    sfree(arena);
    arena = nullptr;
}
