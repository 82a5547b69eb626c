/*
 * mp_number multiplication: schoolbook below 24 words, Karatsuba from 24 words up, computing only
 * the part of the product that fits the destination. One scratch block per top-level call is shared
 * by the recursion. Works on word views of mpint.cpp's integers.
 */
#include "crypto/mpint.h"

#include "base/memory.h"

namespace {

constexpr size_t kKaratsubaThreshold = 24;

mp_number view(const mp_number *x, size_t offset, size_t len)
{
    return mp_number{len, x->w + offset};
}

size_t min_size(size_t a, size_t b) { return a < b ? a : b; }

void schoolbook(mp_number *r, const mp_number *a, size_t alen, const mp_number *b, size_t blen)
{
    mp_clear(r);
    // Each row's carry lands in a word no earlier row has reached, so it is stored, not added.
    for (size_t i = 0; i < alen; i++) {
        BignumInt carry = 0, ai = a->w[i], *row = r->w + i;
        size_t jlen = min_size(blen, r->nw - i);
        for (size_t j = 0; j < jlen; j++)
            row[j] = ct_mul_add(ai, b->w[j], row[j], carry, &carry);
        if (jlen < r->nw - i)
            row[jlen] = carry;
    }
}

void mul_rec(mp_number *r, const mp_number *a, const mp_number *b, mp_number *scratch)
{
    size_t alen = min_size(a->nw, r->nw), blen = min_size(b->nw, r->nw);
    if (alen == 0 || blen == 0) {
        mp_clear(r);
        return;
    }
    size_t n = alen > blen ? alen : blen;
    kx_assert(scratch->nw >= mp_mul_scratch_words(n));
    if (n < kKaratsubaThreshold) {
        schoolbook(r, a, alen, b, blen);
        return;
    }

    size_t m = (n + 1) / 2;
    mp_number a0 = view(a, 0, min_size(m, alen)), a1 = view(a, m, alen > m ? alen - m : 0);
    mp_number b0 = view(b, 0, min_size(m, blen)), b1 = view(b, m, blen > m ? blen - m : 0);
    mp_number r_lo = view(r, 0, min_size(2 * m, r->nw));
    mp_number r_hi = view(r, r_lo.nw, r->nw - r_lo.nw);
    mp_number r_mid = view(r, m, r->nw - m);

    mul_rec(&r_lo, &a0, &b0, scratch);
    mul_rec(&r_hi, &a1, &b1, scratch);

    if (r->nw >= alen + blen) {
        // Whole product: one multiplication of the half sums gives both cross terms.
        mp_number sa = view(scratch, 0, m + 1), sb = view(scratch, m + 1, m + 1);
        mp_number prod = view(scratch, 2 * m + 2, 2 * m + 2);
        mp_number rest = view(scratch, 4 * m + 4, scratch->nw - (4 * m + 4));
        mp_add_into(&sa, &a0, &a1);
        mp_add_into(&sb, &b0, &b1);
        mul_rec(&prod, &sa, &sb, &rest);
        mp_sub_into(&prod, &prod, &r_lo);
        mp_sub_into(&prod, &prod, &r_hi);
        mp_add_into(&r_mid, &r_mid, &prod);
    } else {
        // Truncated product: add each cross term only as far as it fits.
        mp_number cross = view(scratch, 0, r_mid.nw);
        mp_number rest = view(scratch, r_mid.nw, scratch->nw - r_mid.nw);
        mul_rec(&cross, &a0, &b1, &rest);
        mp_add_into(&r_mid, &r_mid, &cross);
        mul_rec(&cross, &a1, &b0, &rest);
        mp_add_into(&r_mid, &r_mid, &cross);
    }
}

bool overlaps(const mp_number *x, const mp_number *y)
{
    return x->w < y->w + y->nw && y->w < x->w + x->nw;
}

size_t inner_size(const mp_number *r, const mp_number *a, const mp_number *b)
{
    return min_size(r->nw, a->nw > b->nw ? a->nw : b->nw);
}

} // namespace

/* Scratch words that a multiplication with inner size n needs, recursion included. */
size_t mp_mul_scratch_words(size_t n)
{
    if (n < kKaratsubaThreshold)
        return 0;
    size_t m = (n + 1) / 2;
    return 4 * (m + 1) + mp_mul_scratch_words(m + 1);
}

void mp_mul_into_scratch(mp_number *r, const mp_number *a, const mp_number *b, mp_number *scratch)
{
    kx_assert(!overlaps(r, a) && !overlaps(r, b));
    kx_assert(scratch->nw >= mp_mul_scratch_words(inner_size(r, a, b)));
    mul_rec(r, a, b, scratch);
}

void mp_mul_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    size_t words = mp_mul_scratch_words(inner_size(r, a, b));
    mp_number *scratch = mp_make_sized(words ? words : 1);
    mp_number pool = view(scratch, 0, words);
    mp_mul_into_scratch(r, a, b, &pool);
    mp_free(scratch);
}

mp_number *mp_mul(const mp_number *a, const mp_number *b)
{
    mp_number *r = mp_make_sized(a->nw + b->nw);
    mp_mul_into(r, a, b);
    return r;
}
