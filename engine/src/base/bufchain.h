/*
 * bufchain: a queue of bytes kept as a chain of blocks of at least 512 bytes, filling the
 * tail block's free space before adding another. Holds the terminal's outgoing replies and
 * the printer stream; an optional hook is told after each non-empty addition.
 */
#pragma once

#include "base/ptrlen.h"

#include <cstddef>

struct IdempotentCallback;
struct bufchain_granule;

struct bufchain {
    bufchain_granule *head, *tail;
    size_t buffersize; /* total bytes queued */
    void (*queue_idempotent_callback)(IdempotentCallback *ic);
    IdempotentCallback *ic; /* null: nobody is told */
};

void bufchain_init(bufchain *ch);
void bufchain_clear(bufchain *ch);
size_t bufchain_size(bufchain *ch);
void bufchain_add(bufchain *ch, const void *data, size_t len);
/* The head block's queued bytes, readable in place (empty for an empty chain). */
ptrlen bufchain_prefix(bufchain *ch);
void bufchain_consume(bufchain *ch, size_t len);
void bufchain_fetch(bufchain *ch, void *data, size_t len);
void bufchain_fetch_consume(bufchain *ch, void *data, size_t len);
bool bufchain_try_fetch(bufchain *ch, void *data, size_t len);
bool bufchain_try_consume(bufchain *ch, size_t len);
bool bufchain_try_fetch_consume(bufchain *ch, void *data, size_t len);
size_t bufchain_fetch_consume_up_to(bufchain *ch, void *data, size_t len);
void bufchain_set_callback_inner(bufchain *ch,
                                 void (*queue_idempotent_callback)(IdempotentCallback *ic),
                                 IdempotentCallback *ic);
