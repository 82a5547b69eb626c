/*
 * Tonelli-Shanks square roots modulo an odd prime p = k * 2^e + 1 with k odd, run for all e levels
 * whatever the input, choosing each correction by mask. Works in the Montgomery form of
 * montgomery.h; the non-residue's power z^k is computed on first use and kept.
 */
#include "crypto/modsqrt.h"

#include "base/memory.h"
#include "crypto/montgomery.h"

struct modsqrt_state {
    mp_number *p;
    montgomery_context *mc;
    size_t e;                // 2^e exactly divides p - 1
    mp_number *k;            // (p - 1) / 2^e, odd
    mp_number *k_minus_1_by_2;
    mp_number *z;            // the non-residue, Montgomery form
    mp_number *zk;           // z^k, Montgomery form, once computed
};

modsqrt_state *modsqrt_new(const mp_number *p, const mp_number *nonsquare)
{
    modsqrt_state *sc = snew(modsqrt_state);
    sc->p = mp_copy(p);
    sc->mc = monty_new(p);
    // p is public: scanning its bits for the power of two in p - 1 may take variable time.
    size_t e = 1;
    while (e < mp_max_bits(p) && !mp_get_bit(p, e))
        e++;
    kx_assert(e < mp_max_bits(p));
    sc->e = e;
    sc->k = mp_rshift_fixed(p, e);
    sc->k_minus_1_by_2 = mp_rshift_fixed(sc->k, 1);
    sc->z = monty_import(sc->mc, nonsquare);
    sc->zk = nullptr;
    return sc;
}

void modsqrt_free(modsqrt_state *sc)
{
    for (mp_number *x : {sc->p, sc->k, sc->k_minus_1_by_2, sc->z, sc->zk})
        mp_free(x);
    monty_free(sc->mc);
    smemclr(sc, sizeof(*sc));
    sfree(sc);
}

mp_number *monty_modsqrt(modsqrt_state *sc, const mp_number *x, unsigned *success)
{
    montgomery_context *mc = sc->mc;
    if (!sc->zk)
        sc->zk = monty_pow(mc, sc->z, sc->k);

    // r = x^((k+1)/2) and t = x^k keep r^2 = x t; each level multiplies t by a square of c
    // (and r by c) when t's 2^(e-i-1)-th power is -1, halving the order of t.
    mp_number *half = monty_pow(mc, x, sc->k_minus_1_by_2);
    mp_number *r = monty_mul(mc, half, x);
    mp_number *t = monty_mul(mc, r, half);
    mp_number *c = mp_copy(sc->zk);
    mp_number *s = mp_copy(t), *next = mp_copy(t);
    *success = 0;
    for (size_t i = 0; i < sc->e; i++) {
        mp_copy_into(s, t);
        for (size_t sq = 0; sq + i + 1 < sc->e; sq++)
            monty_mul_into(mc, s, s, s);
        unsigned one = mp_cmp_eq(s, monty_identity(mc));
        if (i == 0) {
            *success = one | mp_eq_integer(x, 0);
            continue;
        }
        monty_mul_into(mc, next, r, c);
        mp_select_into(r, next, r, one);
        monty_mul_into(mc, c, c, c);
        monty_mul_into(mc, next, t, c);
        mp_select_into(t, next, t, one);
    }
    for (mp_number *v : {half, t, c, s, next})
        mp_free(v);
    return r;
}

mp_number *mp_modsqrt(modsqrt_state *sc, const mp_number *x, unsigned *success)
{
    mp_number *mx = monty_import(sc->mc, x);
    mp_number *mr = monty_modsqrt(sc, mx, success);
    mp_number *r = monty_export(sc->mc, mr);
    mp_free(mx);
    mp_free(mr);
    return r;
}
