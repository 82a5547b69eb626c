/*
 * Machine-word building blocks for the constant-time integer code: the word type, masks made from
 * condition bits, and the one deliberate branch on a secret (an invariant check that never fires).
 * Used by every unit under crypto/.
 */
#pragma once

#include <cstddef>
#include <cstdint>

using BignumInt = uint64_t;
using BignumDblInt = unsigned __int128;
constexpr unsigned BIGNUM_INT_BITS = 64;
constexpr unsigned BIGNUM_INT_BYTES = 8;

/* All ones when the low bit of `bit` is set, else zero. */
inline BignumInt ct_mask(BignumInt bit) { return -(bit & 1); }

/* 1 when w is nonzero, else 0, without a branch. */
inline BignumInt ct_nonzero(BignumInt w) { return (w | -w) >> (BIGNUM_INT_BITS - 1); }

inline BignumInt ct_is_zero(BignumInt w) { return 1 ^ ct_nonzero(w); }

/* 1 when a == b, else 0. */
inline BignumInt ct_eq(BignumInt a, BignumInt b) { return ct_is_zero(a ^ b); }

/* b when the low bit of choose_b is set, else a. */
inline BignumInt ct_select(BignumInt a, BignumInt b, BignumInt choose_b)
{
    return a ^ ((a ^ b) & ct_mask(choose_b));
}

/* a + b + carry_in; the carry out (0 or 1) goes to *carry_out. */
inline BignumInt ct_adc(BignumInt a, BignumInt b, BignumInt carry_in, BignumInt *carry_out)
{
    BignumDblInt s = static_cast<BignumDblInt>(a) + b + carry_in;
    *carry_out = static_cast<BignumInt>(s >> BIGNUM_INT_BITS);
    return static_cast<BignumInt>(s);
}

/* a * b + add1 + add2, which always fits two words; the high word goes to *hi. */
inline BignumInt ct_mul_add(BignumInt a, BignumInt b, BignumInt add1, BignumInt add2,
                            BignumInt *hi)
{
    BignumDblInt p = static_cast<BignumDblInt>(a) * b + add1 + add2;
    *hi = static_cast<BignumInt>(p >> BIGNUM_INT_BITS);
    return static_cast<BignumInt>(p);
}

/*
 * Ends the process when `failed` is nonzero. This is the only place where a value computed from
 * secrets decides a branch: it guards invariants that hold for every input, so it never fires.
 * The constant-time check under valgrind allows exactly this function.
 */
__attribute__((noinline)) void ct_assert_clear(BignumInt failed, const char *condition);
