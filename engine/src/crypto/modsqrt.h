/*
 * Square roots modulo an odd prime p (Tonelli-Shanks in fixed time), given a quadratic non-residue.
 * Built on montgomery.h; the curve code uses it to decompress points.
 */
#pragma once

#include "crypto/mpint.h"

struct modsqrt_state;

modsqrt_state *modsqrt_new(const mp_number *p, const mp_number *nonsquare);
void modsqrt_free(modsqrt_state *sc);
/* *success is 1 when x is a square modulo p (zero included); otherwise the root is meaningless. */
mp_number *mp_modsqrt(modsqrt_state *sc, const mp_number *x, unsigned *success);
mp_number *monty_modsqrt(modsqrt_state *sc, const mp_number *x, unsigned *success);
