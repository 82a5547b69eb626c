/*
 * The Miller-Rabin probable-prime test for one odd number, with random or chosen bases, the search
 * for a base that may be a primitive root, and the table of rounds needed by candidate size.
 * Built on montgomery.h and random.h; the DSA parameter checks use it.
 */
#pragma once

#include "crypto/mpint.h"

struct miller_rabin;

struct miller_rabin_result {
    unsigned passed;                  // 1: p may be prime; 0: p is composite
    unsigned potential_primitive_root; // the base's (p-1)/2-th power was -1
};

miller_rabin *miller_rabin_new(const mp_number *p);
void miller_rabin_free(miller_rabin *mr);
unsigned miller_rabin_test_random(miller_rabin *mr);
miller_rabin_result miller_rabin_test(miller_rabin *mr, const mp_number *w);
mp_number *miller_rabin_find_potential_primitive_root(miller_rabin *mr);
unsigned miller_rabin_checks_needed(size_t bits);
