/*
 * Division and reduction, modular addition, subtraction and multiplication, inversion, greatest
 * common divisors and integer roots on mp_number (mpint.h), all in time set by word counts.
 * montgomery.h, modsqrt.h and millerrabin.h build on these.
 */
#pragma once

#include <cstdint>

#include "crypto/mpint.h"

/* Division and reduction. */
void mp_divmod_into(const mp_number *n, const mp_number *d, mp_number *q_out, mp_number *r_out);
mp_number *mp_div(const mp_number *n, const mp_number *d);
mp_number *mp_mod(const mp_number *n, const mp_number *d);
mp_number *mp_modmul(const mp_number *x, const mp_number *y, const mp_number *m);
mp_number *mp_modadd(const mp_number *x, const mp_number *y, const mp_number *m);
mp_number *mp_modsub(const mp_number *x, const mp_number *y, const mp_number *m);
uint32_t mp_mod_known_integer(const mp_number *x, uint32_t m);

/* Inversion, gcd, roots. Output pointers may be null where not wanted. */
mp_number *mp_invert_mod_2to(const mp_number *x, size_t p);
mp_number *mp_invert(const mp_number *x, const mp_number *m);
void mp_bezout_into(mp_number *A_out, mp_number *B_out, mp_number *gcd_out, const mp_number *a,
                    const mp_number *b);
void mp_gcd_into(const mp_number *a, const mp_number *b, mp_number *gcd_out, mp_number *A_out,
                 mp_number *B_out);
mp_number *mp_gcd(const mp_number *a, const mp_number *b);
unsigned mp_coprime(const mp_number *a, const mp_number *b);
mp_number *mp_nthroot(const mp_number *y, unsigned n, mp_number *remainder_out);
