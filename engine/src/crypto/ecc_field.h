/*
 * The prime field under a curve: the prime, its Montgomery context and its square-root context,
 * with the two steps both curve shapes share (building the field, and a square root of a chosen
 * parity). Used by ecc_weierstrass.cpp and ecc_edwards.cpp; built on montgomery.h and modsqrt.h.
 */
#pragma once

#include "crypto/modsqrt.h"
#include "crypto/montgomery.h"
#include "crypto/mpint.h"

struct ecc_field {
    mp_number *p;
    montgomery_context *mc;
    modsqrt_state *sc; // null when the field was built without a non-residue
};

/* Copies p; the square-root context is built only when a non-residue is given. */
ecc_field ecc_field_new(const mp_number *p, const mp_number *nonsquare_mod_p);

/*
 * A square root, in Montgomery form, of the Montgomery-form value v: the one of root and p - root
 * whose plain value has the low bit `parity`, chosen by mask. *exists says whether v is a square.
 */
mp_number *ecc_field_sqrt_with_parity(const ecc_field *f, const mp_number *v, unsigned parity,
                                      unsigned *exists);
