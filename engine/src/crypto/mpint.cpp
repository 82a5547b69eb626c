/*
 * mp_number creation, byte conversion, bit access, comparison, addition and subtraction, logic,
 * selection and shifts. Every loop runs over word counts; value-dependent choices are masks.
 * Multiplication is in mpint_mul.cpp, text forms in mpint_text.cpp.
 */
#include "crypto/mpint.h"

#include <cstring>

#include "base/memory.h"

namespace {

mp_number *make(size_t nw)
{
    kx_assert(nw);
    kx_assert(nw <= SIZE_MAX / BIGNUM_INT_BYTES - 2);
    mp_number *x = snew_plus(mp_number, nw * sizeof(BignumInt));
    x->nw = nw;
    x->w = static_cast<BignumInt *>(snew_plus_get_aux(x));
    memset(x->w, 0, nw * sizeof(BignumInt));
    return x;
}

size_t words_for_bits(size_t bits) { return bits / BIGNUM_INT_BITS + (bits % BIGNUM_INT_BITS != 0); }

size_t max_size(size_t a, size_t b) { return a > b ? a : b; }

/*
 * r = a + ((b AND b_and) XOR b_xor) + carry over r's words; returns the carry out. Addition,
 * subtraction and their conditional forms are all this one pass with different masks.
 */
BignumInt add_masked(mp_number *r, const mp_number *a, const mp_number *b, BignumInt b_and,
                     BignumInt b_xor, BignumInt carry)
{
    size_t both = r->nw < a->nw ? r->nw : a->nw;
    both = both < b->nw ? both : b->nw;
    for (size_t i = 0; i < both; i++) // the common words, without bounds tests
        r->w[i] = ct_adc(a->w[i], (b->w[i] & b_and) ^ b_xor, carry, &carry);
    for (size_t i = both; i < r->nw; i++) {
        BignumInt bw = (mp_word(b, i) & b_and) ^ b_xor;
        r->w[i] = ct_adc(mp_word(a, i), bw, carry, &carry);
    }
    return carry;
}

/* The view of a machine integer as a one-word mp_number. */
mp_number integer_view(BignumInt *word) { return mp_number{1, word}; }

template <typename Op> void bitwise_into(mp_number *r, const mp_number *a, const mp_number *b, Op op)
{
    for (size_t i = 0; i < r->nw; i++)
        r->w[i] = op(mp_word(a, i), mp_word(b, i));
}

/* x = x / 2^(64*s) for s = 2^stage words, when the low bit of yes is set. */
void cond_rshift_words(mp_number *x, size_t s, BignumInt yes)
{
    for (size_t i = 0; i < x->nw; i++)
        x->w[i] = ct_select(x->w[i], mp_word(x, i + s), yes);
}

void cond_lshift_words(mp_number *x, size_t s, BignumInt yes)
{
    for (size_t i = x->nw; i-- > 0;)
        x->w[i] = ct_select(x->w[i], i >= s ? x->w[i - s] : 0, yes);
}

void cond_rshift_bits(mp_number *x, unsigned b, BignumInt yes)
{
    for (size_t i = 0; i < x->nw; i++) {
        BignumInt shifted = (x->w[i] >> b) | (mp_word(x, i + 1) << (BIGNUM_INT_BITS - b));
        x->w[i] = ct_select(x->w[i], shifted, yes);
    }
}

void cond_lshift_bits(mp_number *x, unsigned b, BignumInt yes)
{
    for (size_t i = x->nw; i-- > 0;) {
        BignumInt below = i > 0 ? x->w[i - 1] : 0;
        BignumInt shifted = (x->w[i] << b) | (below >> (BIGNUM_INT_BITS - b));
        x->w[i] = ct_select(x->w[i], shifted, yes);
    }
}

/*
 * Shifts x in place by a secret count: a staged word shift (one masked pass per bit of the word
 * count that can matter), a masked clear when the count exceeds the width, then staged bit shifts.
 */
void safe_shift_in_place(mp_number *x, size_t bits, bool left)
{
    size_t words = bits / BIGNUM_INT_BITS;
    unsigned stage = 0;
    for (size_t s = 1; s < x->nw; s <<= 1, stage++) {
        BignumInt yes = words >> stage;
        left ? cond_lshift_words(x, s, yes) : cond_rshift_words(x, s, yes);
    }
    mp_cond_clear(x, static_cast<unsigned>(ct_nonzero(words >> stage)));
    unsigned bitshift = bits % BIGNUM_INT_BITS;
    for (unsigned b = 1, k = 0; b < BIGNUM_INT_BITS; b <<= 1, k++) {
        BignumInt yes = bitshift >> k;
        left ? cond_lshift_bits(x, b, yes) : cond_rshift_bits(x, b, yes);
    }
}

} // namespace

/* ---- creation, copying, freeing ---- */

mp_number *mp_new(size_t bits) { return make(words_for_bits(bits)); }

mp_number *mp_make_sized(size_t nw) { return make(nw); }

mp_number *mp_from_integer(uint64_t n)
{
    mp_number *x = make(1);
    x->w[0] = n;
    return x;
}

mp_number *mp_copy(const mp_number *x)
{
    mp_number *r = make(x->nw);
    mp_copy_into(r, x);
    return r;
}

mp_number *mp_resize(mp_number *x, size_t bits)
{
    mp_number *r = mp_new(bits);
    mp_copy_into(r, x);
    mp_free(x);
    return r;
}

void mp_free(mp_number *x)
{
    if (!x)
        return;
    smemclr(x->w, x->nw * sizeof(BignumInt));
    smemclr(x, sizeof(*x));
    sfree(x);
}

void mp_clear(mp_number *x) { smemclr(x->w, x->nw * sizeof(BignumInt)); }

void mp_copy_into(mp_number *r, const mp_number *x)
{
    for (size_t i = 0; i < r->nw; i++)
        r->w[i] = mp_word(x, i);
}

void mp_copy_integer_into(mp_number *r, uint64_t n)
{
    BignumInt word = n;
    mp_number v = integer_view(&word);
    mp_copy_into(r, &v);
}

mp_number *mp_power_2(size_t bit)
{
    mp_number *x = make(bit / BIGNUM_INT_BITS + 1);
    mp_set_bit(x, bit, 1);
    return x;
}

void mp_unsafe_shrink(mp_number *x)
{
    while (x->nw > 1 && x->w[x->nw - 1] == 0)
        x->nw--;
}

mp_number *mp_unsafe_copy(const mp_number *x)
{
    mp_number view = *x;
    mp_unsafe_shrink(&view);
    return mp_copy(&view);
}

/* ---- bytes ---- */

mp_number *mp_from_bytes_le(const void *bytes, size_t len)
{
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    mp_number *x = make(len ? (len + BIGNUM_INT_BYTES - 1) / BIGNUM_INT_BYTES : 1);
    for (size_t i = 0; i < len; i++)
        x->w[i / BIGNUM_INT_BYTES] |= static_cast<BignumInt>(p[i]) << (8 * (i % BIGNUM_INT_BYTES));
    return x;
}

mp_number *mp_from_bytes_be(const void *bytes, size_t len)
{
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    mp_number *x = make(len ? (len + BIGNUM_INT_BYTES - 1) / BIGNUM_INT_BYTES : 1);
    for (size_t i = 0; i < len; i++) {
        size_t k = len - 1 - i;
        x->w[k / BIGNUM_INT_BYTES] |= static_cast<BignumInt>(p[i]) << (8 * (k % BIGNUM_INT_BYTES));
    }
    return x;
}

/* ---- bits, bytes and sizes ---- */

size_t mp_max_bits(const mp_number *x) { return x->nw * BIGNUM_INT_BITS; }

size_t mp_max_bytes(const mp_number *x) { return x->nw * BIGNUM_INT_BYTES; }

size_t mp_get_nbits(const mp_number *x)
{
    // Keep the highest nonzero word and its index; for zero, index -1 and an all-ones word make
    // the final sum come out as 0.
    BignumInt hiword = ~static_cast<BignumInt>(0), hiindex = ~static_cast<BignumInt>(0);
    for (size_t i = 0; i < x->nw; i++) {
        BignumInt nz = ct_nonzero(x->w[i]);
        hiword = ct_select(hiword, x->w[i], nz);
        hiindex = ct_select(hiindex, i, nz);
    }
    BignumInt pos = 0;
    for (unsigned shift = BIGNUM_INT_BITS / 2; shift; shift >>= 1) {
        BignumInt upper = hiword >> shift;
        BignumInt above = ct_nonzero(upper);
        hiword = ct_select(hiword, upper, above);
        pos += above * shift;
    }
    return static_cast<size_t>(hiindex * BIGNUM_INT_BITS + pos + 1);
}

unsigned mp_get_bit(const mp_number *x, size_t bit)
{
    return static_cast<unsigned>((mp_word(x, bit / BIGNUM_INT_BITS) >> (bit % BIGNUM_INT_BITS)) & 1);
}

uint8_t mp_get_byte(const mp_number *x, size_t byte)
{
    return static_cast<uint8_t>(mp_word(x, byte / BIGNUM_INT_BYTES) >>
                                (8 * (byte % BIGNUM_INT_BYTES)));
}

uint64_t mp_get_integer(const mp_number *x) { return x->w[0]; }

void mp_set_bit(mp_number *x, size_t bit, unsigned val)
{
    size_t word = bit / BIGNUM_INT_BITS;
    kx_assert(word < x->nw);
    unsigned shift = bit % BIGNUM_INT_BITS;
    x->w[word] = (x->w[word] & ~(static_cast<BignumInt>(1) << shift)) |
                 (static_cast<BignumInt>(val & 1) << shift);
}

void mp_reduce_mod_2to(mp_number *x, size_t p)
{
    size_t whole = p / BIGNUM_INT_BITS;
    unsigned part = p % BIGNUM_INT_BITS;
    for (size_t i = whole; i < x->nw; i++) {
        BignumInt keep = i == whole ? (static_cast<BignumInt>(1) << part) - 1 : 0;
        x->w[i] &= keep;
    }
}

/* ---- comparison ---- */

unsigned mp_cmp_hs(const mp_number *a, const mp_number *b)
{
    BignumInt carry = 1;
    size_t n = max_size(a->nw, b->nw);
    for (size_t i = 0; i < n; i++)
        ct_adc(mp_word(a, i), ~mp_word(b, i), carry, &carry);
    return static_cast<unsigned>(carry);
}

unsigned mp_cmp_eq(const mp_number *a, const mp_number *b)
{
    BignumInt diff = 0;
    size_t n = max_size(a->nw, b->nw);
    for (size_t i = 0; i < n; i++)
        diff |= mp_word(a, i) ^ mp_word(b, i);
    return static_cast<unsigned>(ct_is_zero(diff));
}

unsigned mp_hs_integer(const mp_number *x, uint64_t n)
{
    BignumInt word = n;
    mp_number v = integer_view(&word);
    return mp_cmp_hs(x, &v);
}

unsigned mp_eq_integer(const mp_number *x, uint64_t n)
{
    BignumInt word = n;
    mp_number v = integer_view(&word);
    return mp_cmp_eq(x, &v);
}

void mp_min_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    mp_select_into(r, a, b, mp_cmp_hs(a, b));
}

void mp_max_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    mp_select_into(r, b, a, mp_cmp_hs(a, b));
}

mp_number *mp_min(const mp_number *a, const mp_number *b)
{
    mp_number *r = make(a->nw < b->nw ? a->nw : b->nw);
    mp_min_into(r, a, b);
    return r;
}

mp_number *mp_max(const mp_number *a, const mp_number *b)
{
    mp_number *r = make(max_size(a->nw, b->nw));
    mp_max_into(r, a, b);
    return r;
}

/* ---- addition, subtraction, logic ---- */

void mp_add_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    add_masked(r, a, b, ~static_cast<BignumInt>(0), 0, 0);
}

void mp_sub_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    add_masked(r, a, b, ~static_cast<BignumInt>(0), ~static_cast<BignumInt>(0), 1);
}

mp_number *mp_add(const mp_number *a, const mp_number *b)
{
    mp_number *r = make(max_size(a->nw, b->nw) + 1);
    mp_add_into(r, a, b);
    return r;
}

mp_number *mp_sub(const mp_number *a, const mp_number *b)
{
    mp_number *r = make(max_size(a->nw, b->nw));
    mp_sub_into(r, a, b);
    return r;
}

void mp_add_integer_into(mp_number *r, const mp_number *a, uint64_t n)
{
    BignumInt word = n;
    mp_number v = integer_view(&word);
    mp_add_into(r, a, &v);
}

void mp_sub_integer_into(mp_number *r, const mp_number *a, uint64_t n)
{
    BignumInt word = n;
    mp_number v = integer_view(&word);
    mp_sub_into(r, a, &v);
}

void mp_mul_integer_into(mp_number *r, const mp_number *a, uint32_t n)
{
    BignumInt carry = 0;
    for (size_t i = 0; i < r->nw; i++)
        r->w[i] = ct_mul_add(mp_word(a, i), n, carry, 0, &carry);
    ct_assert_clear(carry, "!carry");
}

void mp_cond_add_into(mp_number *r, const mp_number *a, const mp_number *b, unsigned yes)
{
    add_masked(r, a, b, ct_mask(yes), 0, 0);
}

void mp_cond_sub_into(mp_number *r, const mp_number *a, const mp_number *b, unsigned yes)
{
    BignumInt mask = ct_mask(yes);
    add_masked(r, a, b, mask, mask, mask & 1);
}

void mp_and_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    bitwise_into(r, a, b, [](BignumInt x, BignumInt y) { return x & y; });
}

void mp_or_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    bitwise_into(r, a, b, [](BignumInt x, BignumInt y) { return x | y; });
}

void mp_xor_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    bitwise_into(r, a, b, [](BignumInt x, BignumInt y) { return x ^ y; });
}

void mp_bic_into(mp_number *r, const mp_number *a, const mp_number *b)
{
    bitwise_into(r, a, b, [](BignumInt x, BignumInt y) { return x & ~y; });
}

void mp_select_into(mp_number *r, const mp_number *a, const mp_number *b, unsigned choose_b)
{
    for (size_t i = 0; i < r->nw; i++)
        r->w[i] = ct_select(mp_word(a, i), mp_word(b, i), choose_b);
}

void mp_cond_swap(mp_number *x0, mp_number *x1, unsigned swap)
{
    kx_assert(x0->nw == x1->nw);
    BignumInt mask = ct_mask(swap);
    for (size_t i = 0; i < x0->nw; i++) {
        BignumInt diff = (x0->w[i] ^ x1->w[i]) & mask;
        x0->w[i] ^= diff;
        x1->w[i] ^= diff;
    }
}

void mp_cond_clear(mp_number *x, unsigned clear)
{
    BignumInt keep = ~ct_mask(clear);
    for (size_t i = 0; i < x->nw; i++)
        x->w[i] &= keep;
}

/* ---- shifts ---- */

void mp_lshift_fixed_into(mp_number *r, const mp_number *x, size_t bits)
{
    size_t words = bits / BIGNUM_INT_BITS;
    unsigned shift = bits % BIGNUM_INT_BITS;
    for (size_t i = r->nw; i-- > 0;) {
        BignumInt hi = i >= words ? mp_word(x, i - words) : 0;
        BignumInt lo = i >= words + 1 ? mp_word(x, i - words - 1) : 0;
        r->w[i] = shift ? (hi << shift) | (lo >> (BIGNUM_INT_BITS - shift)) : hi;
    }
}

void mp_rshift_fixed_into(mp_number *r, const mp_number *x, size_t bits)
{
    size_t words = bits / BIGNUM_INT_BITS;
    unsigned shift = bits % BIGNUM_INT_BITS;
    for (size_t i = 0; i < r->nw; i++) {
        BignumInt lo = words < x->nw ? mp_word(x, i + words) : 0;
        BignumInt hi = words < x->nw ? mp_word(x, i + words + 1) : 0;
        r->w[i] = shift ? (lo >> shift) | (hi << (BIGNUM_INT_BITS - shift)) : lo;
    }
}

mp_number *mp_lshift_fixed(const mp_number *x, size_t bits)
{
    mp_number *r = make(x->nw + words_for_bits(bits));
    mp_lshift_fixed_into(r, x, bits);
    return r;
}

mp_number *mp_rshift_fixed(const mp_number *x, size_t bits)
{
    size_t words = bits / BIGNUM_INT_BITS;
    mp_number *r = make(words < x->nw ? x->nw - words : 1);
    mp_rshift_fixed_into(r, x, bits);
    return r;
}

void mp_rshift_safe_into(mp_number *r, const mp_number *x, size_t bits)
{
    mp_number *t = mp_copy(x);
    safe_shift_in_place(t, bits, false);
    mp_copy_into(r, t);
    mp_free(t);
}

mp_number *mp_rshift_safe(const mp_number *x, size_t bits)
{
    mp_number *r = mp_copy(x);
    safe_shift_in_place(r, bits, false);
    return r;
}

void mp_lshift_safe_into(mp_number *r, const mp_number *x, size_t bits)
{
    mp_copy_into(r, x);
    safe_shift_in_place(r, bits, true);
}
