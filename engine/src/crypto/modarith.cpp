/*
 * Constant-time division through a reciprocal, and the modular helpers built on it (reduction,
 * modular add, subtract and multiply, remainders by a known small integer). Used by montgomery.cpp
 * for its set-up and by the key code directly.
 */
#include "crypto/modarith.h"

#include "base/memory.h"

namespace {

size_t words_for_bits(size_t bits) { return (bits + BIGNUM_INT_BITS - 1) / BIGNUM_INT_BITS; }

/*
 * First approximation of 2^64 / t for a 32-bit t with its top bit set, as 2^32 + 32 bits: a linear
 * seed (48/17 - 32/17 x) and four Newton steps in 2.60 fixed point, multiplications only.
 */
BignumInt reciprocal_seed(BignumInt t)
{
    constexpr BignumDblInt one = static_cast<BignumDblInt>(1) << 60;
    constexpr BignumInt c1 = static_cast<BignumInt>(48 * one / 17);
    constexpr BignumInt c2 = static_cast<BignumInt>(32 * one / 17);
    BignumInt y = c1 - static_cast<BignumInt>((static_cast<BignumDblInt>(c2) * t) >> 32);
    for (int step = 0; step < 4; step++) {
        BignumInt ty = static_cast<BignumInt>((static_cast<BignumDblInt>(t) * y) >> 32);
        BignumInt two_minus = (static_cast<BignumInt>(2) << 60) - ty;
        y = static_cast<BignumInt>((static_cast<BignumDblInt>(y) * two_minus) >> 60);
    }
    return y >> 28;
}

/*
 * For d with its top bit at bit L-1 (L = 64 * d->nw), an integer Y <= 2^(P+L)/d that falls short
 * by at most 64 units. Newton steps Y' = Y*2^(p'-p+1) - d*Y^2 / 2^(L+2p-p') raise the precision p
 * from 32 bits to P; every size involved depends on L and P only. Each step keeps the relative
 * error below 2^(1-p'), so the final error is under 32 units either way, and 32 is taken off.
 */
mp_number *reciprocal(const mp_number *d, size_t P)
{
    size_t L = mp_max_bits(d);
    size_t p = 32;
    mp_number *y = mp_from_integer(reciprocal_seed(d->w[d->nw - 1] >> 32));
    while (p < P) {
        size_t p2 = 2 * p - 8 < P ? 2 * p - 8 : P;
        mp_number *y2 = mp_mul(y, y);
        mp_number *dy2 = mp_mul(d, y2);
        mp_number *next = mp_make_sized(words_for_bits(p2 + 3));
        mp_number *sub = mp_make_sized(next->nw);
        mp_lshift_fixed_into(next, y, p2 - p + 1);
        mp_rshift_fixed_into(sub, dy2, L + 2 * p - p2);
        mp_sub_into(next, next, sub);
        mp_free(y2);
        mp_free(dy2);
        mp_free(sub);
        mp_free(y);
        y = next;
        p = p2;
    }
    mp_sub_integer_into(y, y, 32);
    return y;
}

} // namespace

void mp_divmod_into(const mp_number *n, const mp_number *d, mp_number *q_out, mp_number *r_out)
{
    ct_assert_clear(mp_eq_integer(d, 0), "!mp_eq_integer(d, 0)");
    size_t N = n->nw, D = d->nw, L = mp_max_bits(d);

    // Normalise so that d's top bit is the top bit of its words; the quotient is unchanged.
    size_t shift = L - mp_get_nbits(d);
    mp_number *dn = mp_make_sized(D);
    mp_lshift_safe_into(dn, d, shift);
    mp_number *nn = mp_make_sized(N + D);
    mp_lshift_safe_into(nn, n, shift);

    // The quotient is below 2^(64N); P bits of reciprocal leave an estimate at most one short.
    size_t P = BIGNUM_INT_BITS * N + 8;
    mp_number *recip = reciprocal(dn, P);
    mp_number *prod = mp_mul(nn, recip);
    mp_number *quotient = mp_make_sized(N);
    mp_rshift_fixed_into(quotient, prod, P + L);

    // The remainder is below 2d before correction, so D + 1 words hold it exactly.
    mp_number *qd = mp_make_sized(D + 1);
    mp_mul_into(qd, quotient, d);
    mp_number *remainder = mp_make_sized(D + 1);
    mp_sub_into(remainder, n, qd);
    for (int step = 0; step < 2; step++) {
        unsigned still_big = mp_cmp_hs(remainder, d);
        mp_cond_sub_into(remainder, remainder, d, still_big);
        mp_add_integer_into(quotient, quotient, still_big);
    }
    ct_assert_clear(mp_cmp_hs(remainder, d), "!mp_cmp_hs(remainder, d)");

    if (q_out)
        mp_copy_into(q_out, quotient);
    if (r_out)
        mp_copy_into(r_out, remainder);
    for (mp_number *t : {dn, nn, recip, prod, quotient, qd, remainder})
        mp_free(t);
}

mp_number *mp_div(const mp_number *n, const mp_number *d)
{
    mp_number *q = mp_make_sized(n->nw);
    mp_divmod_into(n, d, q, nullptr);
    return q;
}

mp_number *mp_mod(const mp_number *n, const mp_number *d)
{
    mp_number *r = mp_make_sized(d->nw);
    mp_divmod_into(n, d, nullptr, r);
    return r;
}

mp_number *mp_modmul(const mp_number *x, const mp_number *y, const mp_number *m)
{
    mp_number *product = mp_mul(x, y);
    mp_number *r = mp_mod(product, m);
    mp_free(product);
    return r;
}

mp_number *mp_modadd(const mp_number *x, const mp_number *y, const mp_number *m)
{
    mp_number *sum = mp_add(x, y);
    mp_number *r = mp_mod(sum, m);
    mp_free(sum);
    return r;
}

mp_number *mp_modsub(const mp_number *x, const mp_number *y, const mp_number *m)
{
    // |x - y| mod m, then negated modulo m when y > x (zero stays zero).
    mp_number *diff = mp_sub(x, y);
    unsigned negative = 1 ^ mp_cmp_hs(x, y);
    mp_number *zero = mp_make_sized(1);
    mp_number *negated = mp_sub(zero, diff);
    mp_select_into(diff, diff, negated, negative);
    mp_number *r = mp_mod(diff, m);
    mp_number *complement = mp_sub(m, r);
    unsigned flip = negative & (1 ^ mp_eq_integer(r, 0));
    mp_select_into(r, r, complement, flip);
    mp_free(diff);
    mp_free(zero);
    mp_free(negated);
    mp_free(complement);
    return r;
}

uint32_t mp_mod_known_integer(const mp_number *x, uint32_t m)
{
    kx_assert(m != 0);
    // m is public, so its reciprocal may come from a division; r stays below 2m throughout.
    const BignumInt recip = (static_cast<BignumInt>(1) << 48) / m;
    BignumInt r = 0;
    for (size_t i = mp_max_bytes(x); i-- > 0;) {
        r = (r << 8) | mp_get_byte(x, i);
        BignumInt q = static_cast<BignumInt>((static_cast<BignumDblInt>(r) * recip) >> 48);
        r -= q * m;
    }
    BignumInt ge = 1 ^ ((r - m) >> 63);
    r -= m & ct_mask(ge);
    ct_assert_clear(1 ^ ((r - m) >> 63), "result < m");
    return static_cast<uint32_t>(r);
}
