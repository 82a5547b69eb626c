/*
 * The scrollback: its compressed lines (compressed_line.h), oldest first, packed one after
 * another into blocks mapped straight from the system. A block keeps a two-byte start offset per
 * line instead of a pointer and a length each, and goes back whole once its last line has left.
 * Lines leave oldest first as the scrollback evicts, or newest first as a growing screen takes
 * them back; the screen model (screen_lines.h) is the one user.
 */
#pragma once

#include <cstddef>

#include "base/ptrlen.h"

struct scrollback_store;

scrollback_store *scrollback_new();
/* Unmaps every block; null is allowed. */
void scrollback_free(scrollback_store *store);

/* Lines stored; 0 for a null store. */
int scrollback_count(const scrollback_store *store);
/* The encoded bytes of line index (0 is the oldest), valid until the store next changes; a null
 * pointer for an index outside 0..count-1. */
ptrlen scrollback_line(const scrollback_store *store, int index);

/* A copy of encoded as the newest line. */
void scrollback_push(scrollback_store *store, ptrlen encoded);
/* The oldest and the newest line taken out; the store must hold one. */
void scrollback_drop_oldest(scrollback_store *store);
void scrollback_drop_newest(scrollback_store *store);

/* Bytes of the blocks the store has mapped, the one kept for reuse included. */
size_t scrollback_mapped_bytes(const scrollback_store *store);
