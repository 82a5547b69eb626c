/*
 * The random seed file of the helper storage: raw bytes, read whole in pieces and written in
 * place (a longer earlier file keeps its bytes past the new length).
 */
#pragma once

#include <cstddef>

using seed_consumer_fn = void (*)(void *ctx, const void *data, size_t len);

/* Hands the file's bytes to consumer in pieces of at most 512 bytes; nothing when it cannot be
 * opened, and silence about errors. */
void read_random_seed(seed_consumer_fn consumer, void *ctx);
/* Writes every byte, continuing after partial writes; problems go to nonfatal(). True when
 * all was written. */
bool write_random_seed(const void *data, size_t len);
