/*
 * The field shared by both curve shapes: construction and the square root of a chosen parity that
 * point decompression needs. Built on montgomery.h and modsqrt.h; ecc_weierstrass.cpp and
 * ecc_edwards.cpp call it.
 */
#include "crypto/ecc_field.h"

#include "base/memory.h"

ecc_field ecc_field_new(const mp_number *p, const mp_number *nonsquare_mod_p)
{
    ecc_field f;
    f.p = mp_copy(p);
    f.mc = monty_new(p);
    f.sc = nonsquare_mod_p ? modsqrt_new(p, nonsquare_mod_p) : nullptr;
    return f;
}

mp_number *ecc_field_sqrt_with_parity(const ecc_field *f, const mp_number *v, unsigned parity,
                                      unsigned *exists)
{
    kx_assert(f->sc);
    mp_number *root = monty_modsqrt(f->sc, v, exists);
    mp_number *plain = monty_export(f->mc, root);
    unsigned wrong = (mp_get_bit(plain, 0) ^ parity) & 1;
    // p - root in Montgomery form is the Montgomery form of p - plain root.
    mp_number *zero = mp_make_sized(root->nw);
    mp_number *other = monty_sub(f->mc, zero, root);
    mp_select_into(root, root, other, wrong);
    for (mp_number *t : {plain, zero, other})
        mp_free(t);
    return root;
}
