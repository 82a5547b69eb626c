/*
 * Integer n-th roots in fixed time: the root is built a bit at a time from the top, each candidate
 * power expanded by the binomial theorem from the stored powers of the root so far, and kept by
 * mask when it does not exceed the operand. Built on mpint.h.
 */
#include <vector>

#include "base/memory.h"
#include "crypto/modarith.h"

namespace {

size_t words_for_bits(size_t bits) { return (bits + BIGNUM_INT_BITS - 1) / BIGNUM_INT_BITS; }

/* cand[j] = (root + 2^i)^j = sum over k <= j of C(j, k) * root^k * 2^(i(j-k)). */
void candidate_powers(const std::vector<mp_number *> &power, std::vector<mp_number *> &cand,
                      mp_number *term, size_t i)
{
    for (size_t j = 0; j < power.size(); j++) {
        mp_clear(cand[j]);
        BignumInt binom_mul = 1;
        for (size_t k = 0; k <= j; k++) {
            kx_assert(binom_mul < 0x10000);
            mp_lshift_fixed_into(term, power[k], i * (j - k));
            mp_mul_integer_into(term, term, static_cast<uint32_t>(binom_mul));
            mp_add_into(cand[j], cand[j], term);
            binom_mul = binom_mul * (j - k) / (k + 1);
        }
    }
}

} // namespace

mp_number *mp_nthroot(const mp_number *y, unsigned n, mp_number *remainder_out)
{
    kx_assert(n > 0);
    size_t top = BIGNUM_INT_BITS * y->nw / n; // the root is below 2^(top + 1)
    // (root + 2^i)^j < 2^((top + 1) j) <= 2^(64 y->nw + n): room for every power without wrap.
    size_t width = y->nw + n / BIGNUM_INT_BITS + 1;
    std::vector<mp_number *> power(n + 1), cand(n + 1);
    for (size_t j = 0; j <= n; j++) {
        power[j] = mp_make_sized(width);
        cand[j] = mp_make_sized(width);
    }
    mp_copy_integer_into(power[0], 1);
    mp_number *term = mp_make_sized(width);
    mp_number *root = mp_make_sized(words_for_bits(top + 1));

    for (size_t i = top + 1; i-- > 0;) {
        candidate_powers(power, cand, term, i);
        unsigned keep = mp_cmp_hs(y, cand[n]);
        for (size_t j = 0; j <= n; j++)
            mp_select_into(power[j], power[j], cand[j], keep);
        mp_set_bit(root, i, keep);
    }

    if (remainder_out)
        mp_sub_into(remainder_out, y, power[n]);
    size_t result_words = words_for_bits(top);
    mp_number *result = mp_make_sized(result_words ? result_words : 1);
    mp_copy_into(result, root);
    for (size_t j = 0; j <= n; j++) {
        mp_free(power[j]);
        mp_free(cand[j]);
    }
    mp_free(term);
    mp_free(root);
    return result;
}
