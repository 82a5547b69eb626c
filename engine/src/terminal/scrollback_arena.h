/*
 * Where the scrollback's compressed lines live: packed one after another into blocks of
 * 32 KiB instead of one heap allocation each, which saves the allocator's header and rounding
 * on every stored line. Lines leave oldest first (or newest first, when a growing screen takes
 * them back), so a block is freed once the last of its lines has gone. A stored line has the
 * compressed_line layout, so its readers (compressed_line.h) see no difference.
 */
#pragma once

#include <cstddef>

struct compressed_line;
struct scrollback_arena;

/* A copy of len encoded bytes as a compressed_line; the arena is made on first use. */
compressed_line *arena_store(scrollback_arena *&arena, const void *bytes, size_t len);

/* Gives back a line arena_store returned; its block goes once it holds no line. */
void arena_release(scrollback_arena *arena, compressed_line *cline);

/* Frees the arena once every line in it has been released; null is allowed. */
void arena_free(scrollback_arena *&arena);
