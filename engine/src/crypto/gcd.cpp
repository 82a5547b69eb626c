/*
 * Inverses and greatest common divisors in fixed time: the 2-adic Newton inverse that Montgomery
 * set-up needs, and a binary extended Euclid that records its decisions and replays them backwards
 * to find Bezout coefficients. Used by montgomery.cpp (monty_invert) and the key code.
 */
#include "base/memory.h"
#include "crypto/modarith.h"

namespace {

mp_number view(const mp_number *x, size_t len) { return mp_number{len, x->w}; }

/* x = floor(x / 2) for x in two's complement (the sign bit is kept). */
void halve_signed(mp_number *x)
{
    BignumInt sign = x->w[x->nw - 1] >> (BIGNUM_INT_BITS - 1);
    mp_rshift_fixed_into(x, x, 1);
    x->w[x->nw - 1] |= sign << (BIGNUM_INT_BITS - 1);
}

/* 1 when the two's-complement x is zero or negative. */
unsigned not_positive(const mp_number *x)
{
    return static_cast<unsigned>((x->w[x->nw - 1] >> (BIGNUM_INT_BITS - 1)) | mp_eq_integer(x, 0));
}

} // namespace

mp_number *mp_invert_mod_2to(const mp_number *x, size_t p)
{
    kx_assert(x->nw > 0);
    ct_assert_clear(~x->w[0] & 1, "x->w[0] & 1");
    kx_assert(p > 0);

    // Newton's step r <- r(2 - xr) doubles the bits of r that are right: first within one word,
    // then a word count at a time.
    BignumInt r0 = 1;
    for (int step = 0; step < 6; step++)
        r0 *= 2 - x->w[0] * r0;

    size_t rw = (p + BIGNUM_INT_BITS - 1) / BIGNUM_INT_BITS;
    mp_number *r = mp_make_sized(rw), *t = mp_make_sized(rw), *next = mp_make_sized(rw);
    mp_number *two = mp_from_integer(2);
    r->w[0] = r0;
    for (size_t correct = 1; correct < rw;) {
        size_t words = 2 * correct < rw ? 2 * correct : rw;
        mp_number rv = view(r, words), tv = view(t, words), nv = view(next, words);
        mp_number xv = view(x, words < x->nw ? words : x->nw);
        mp_mul_into(&tv, &xv, &rv);
        mp_sub_into(&tv, two, &tv);
        mp_mul_into(&nv, &rv, &tv);
        mp_copy_into(&rv, &nv);
        correct = words;
    }
    mp_reduce_mod_2to(r, p);
    mp_free(t);
    mp_free(next);
    mp_free(two);
    return r;
}

void mp_bezout_into(mp_number *A_out, mp_number *B_out, mp_number *gcd_out, const mp_number *a_in,
                    const mp_number *b_in)
{
    size_t nw = a_in->nw > b_in->nw ? a_in->nw : b_in->nw;
    size_t steps = 2 * BIGNUM_INT_BITS * nw; // each step takes a bit off a or b
    // One spare word: the coefficients are signed and may reach one more than an operand.
    size_t W = nw + 1;
    mp_number *a = mp_make_sized(W), *b = mp_make_sized(W);
    mp_copy_into(a, a_in);
    mp_copy_into(b, b_in);
    mp_number *record = mp_make_sized(2 * steps / BIGNUM_INT_BITS);

    // Forward: with b odd from the first step on, make a even (swapping or subtracting), halve it.
    for (size_t i = 0; i < steps; i++) {
        unsigned a_odd = mp_get_bit(a, 0), b_odd = mp_get_bit(b, 0);
        unsigned swap = a_odd & ((1 ^ b_odd) | mp_cmp_hs(b, a));
        unsigned both_odd = a_odd & b_odd;
        mp_cond_swap(a, b, swap);
        mp_cond_sub_into(a, a, b, both_odd);
        mp_rshift_fixed_into(a, a, 1);
        mp_set_bit(record, 2 * i, both_odd);
        mp_set_bit(record, 2 * i + 1, swap);
    }
    if (gcd_out)
        mp_add_into(gcd_out, a, b); // a is zero now: the sum is the gcd

    if (A_out || B_out) {
        // Backward: keep gcd = u*a + v*b for the state before each step, rebuilding that state
        // from the record. u is made even (adding b, taking a from v) so that it can be halved.
        mp_number *u = mp_make_sized(W), *vw = mp_make_sized(W);
        vw->w[0] = 1; // the last state is (0, gcd)
        for (size_t i = steps; i-- > 0;) {
            unsigned subtracted = mp_get_bit(record, 2 * i);
            unsigned swapped = mp_get_bit(record, 2 * i + 1);
            unsigned u_odd = mp_get_bit(u, 0);
            mp_cond_add_into(u, u, b, u_odd);
            mp_cond_sub_into(vw, vw, a, u_odd);
            halve_signed(u);
            mp_cond_sub_into(vw, vw, u, subtracted);
            mp_lshift_fixed_into(a, a, 1);
            mp_cond_add_into(a, a, b, subtracted);
            mp_cond_swap(a, b, swapped);
            mp_cond_swap(u, vw, swapped);
        }
        // Now gcd = u*a_in + vw*b_in: A = u, B = -vw, moved into 0 < A <= b_in by multiples of
        // (b_in, a_in), which keep A*a - B*b unchanged.
        mp_number *B = mp_make_sized(W), *zero = mp_make_sized(1);
        mp_sub_into(B, zero, vw);
        for (int k = 0; k < 3; k++) {
            unsigned low = not_positive(u);
            mp_cond_add_into(u, u, b_in, low);
            mp_cond_add_into(B, B, a_in, low);
        }
        for (int k = 0; k < 2; k++) {
            mp_number *excess = mp_make_sized(W);
            mp_sub_into(excess, b_in, u);
            unsigned high = (excess->w[W - 1] >> (BIGNUM_INT_BITS - 1)) & 1;
            mp_cond_sub_into(u, u, b_in, high);
            mp_cond_sub_into(B, B, a_in, high);
            mp_free(excess);
        }
        if (A_out)
            mp_copy_into(A_out, u);
        if (B_out)
            mp_copy_into(B_out, B);
        for (mp_number *t : {u, vw, B, zero})
            mp_free(t);
    }
    for (mp_number *t : {a, b, record})
        mp_free(t);
}

void mp_gcd_into(const mp_number *a, const mp_number *b, mp_number *gcd_out, mp_number *A_out,
                 mp_number *B_out)
{
    // Take out the common factors of two so that one operand is odd, and put them back after.
    size_t nw = a->nw > b->nw ? a->nw : b->nw;
    mp_number *t = mp_make_sized(nw), *low = mp_make_sized(nw), *zero = mp_make_sized(1);
    mp_or_into(t, a, b);
    mp_sub_into(low, zero, t);
    mp_and_into(low, low, t);
    size_t nbits = mp_get_nbits(low);
    size_t shift = (nbits - 1) & ct_mask(ct_nonzero(nbits));
    mp_number *as = mp_make_sized(nw), *bs = mp_make_sized(nw), *g = mp_make_sized(nw);
    mp_rshift_safe_into(as, a, shift);
    mp_rshift_safe_into(bs, b, shift);
    mp_bezout_into(A_out, B_out, g, as, bs);
    if (gcd_out)
        mp_lshift_safe_into(gcd_out, g, shift);
    for (mp_number *x : {t, low, zero, as, bs, g})
        mp_free(x);
}

mp_number *mp_gcd(const mp_number *a, const mp_number *b)
{
    // Wide enough for either operand: gcd(0, b) is b itself.
    mp_number *g = mp_make_sized(a->nw > b->nw ? a->nw : b->nw);
    mp_gcd_into(a, b, g, nullptr, nullptr);
    return g;
}

unsigned mp_coprime(const mp_number *a, const mp_number *b)
{
    mp_number *g = mp_gcd(a, b);
    unsigned one = mp_eq_integer(g, 1);
    mp_free(g);
    return one;
}

mp_number *mp_invert(const mp_number *x, const mp_number *m)
{
    mp_number *r = mp_make_sized(m->nw);
    mp_bezout_into(r, nullptr, nullptr, x, m);
    return r;
}
