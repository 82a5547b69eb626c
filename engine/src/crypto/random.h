/*
 * Random bytes and uniformly distributed random integers. random_read is the engine's only source
 * of random bytes (the system's arc4random_buf); the integer helpers take any byte generator so
 * that tests can drive them. Built on mpint.h and modarith.h; millerrabin.cpp uses them.
 */
#pragma once

#include <cstddef>

#include "crypto/mpint.h"

using random_read_fn_t = void (*)(void *buf, size_t len);

/* Fills buf with len bytes from the operating system's cryptographic source; never fails. */
void random_read(void *buf, size_t len);

mp_number *mp_random_bits_fn(size_t bits, random_read_fn_t gen);
mp_number *mp_random_upto_fn(const mp_number *limit, random_read_fn_t gen);
mp_number *mp_random_in_range_fn(const mp_number *lo, const mp_number *hi, random_read_fn_t gen);
