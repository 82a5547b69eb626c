/*
 * mp_number: the engine's unsigned multiprecision integer, with a word count fixed at creation,
 * and the operations on it that run in time set by word counts alone (creation, conversion, bits,
 * comparison, addition, multiplication, shifts, selection). modarith.h, montgomery.h and the key
 * code build on it; mpint_wire.h holds the SSH wire forms.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list> // for freeing several temporaries in one loop

#include "crypto/ct_word.h"

struct mp_number {
    size_t nw;    // capacity in words, at least 1
    BignumInt *w; // least significant word first, in the same block as this header
};

/* Creation, copying and freeing. */
mp_number *mp_new(size_t bits);
mp_number *mp_make_sized(size_t nw);
mp_number *mp_from_integer(uint64_t n);
mp_number *mp_copy(const mp_number *x);
mp_number *mp_resize(mp_number *x, size_t bits);
void mp_free(mp_number *x);
void mp_clear(mp_number *x);
void mp_copy_into(mp_number *r, const mp_number *x);
void mp_copy_integer_into(mp_number *r, uint64_t n);
mp_number *mp_power_2(size_t bit);
void mp_unsafe_shrink(mp_number *x);      // variable time
mp_number *mp_unsafe_copy(const mp_number *x); // variable time

/* Conversion from bytes and text (the text readers run in variable time). */
mp_number *mp_from_bytes_le(const void *bytes, size_t len);
mp_number *mp_from_bytes_be(const void *bytes, size_t len);
mp_number *mp_from_decimal_pl(const char *text, size_t len);
mp_number *mp_from_decimal(const char *text);
mp_number *mp_from_hex_pl(const char *text, size_t len);
mp_number *mp_from_hex(const char *text);

/* Conversion to text: new NUL-terminated strings, freed with sfree. */
char *mp_get_hex(const mp_number *x);
char *mp_get_hex_uppercase(const mp_number *x);
char *mp_get_decimal(const mp_number *x);
void mp_dump(FILE *fp, const char *prefix, const mp_number *x, const char *suffix);

/* Bits, bytes and sizes. */
size_t mp_max_bits(const mp_number *x);
size_t mp_max_bytes(const mp_number *x);
size_t mp_get_nbits(const mp_number *x);
unsigned mp_get_bit(const mp_number *x, size_t bit);
uint8_t mp_get_byte(const mp_number *x, size_t byte);
uint64_t mp_get_integer(const mp_number *x);
void mp_set_bit(mp_number *x, size_t bit, unsigned val);
void mp_reduce_mod_2to(mp_number *x, size_t p);

/* Comparison: 1 or 0. */
unsigned mp_cmp_hs(const mp_number *a, const mp_number *b);
unsigned mp_cmp_eq(const mp_number *a, const mp_number *b);
unsigned mp_hs_integer(const mp_number *x, uint64_t n);
unsigned mp_eq_integer(const mp_number *x, uint64_t n);
mp_number *mp_min(const mp_number *a, const mp_number *b);
mp_number *mp_max(const mp_number *a, const mp_number *b);
void mp_min_into(mp_number *r, const mp_number *a, const mp_number *b);
void mp_max_into(mp_number *r, const mp_number *a, const mp_number *b);

/* Arithmetic and logic; r may be any of the inputs unless stated. */
void mp_add_into(mp_number *r, const mp_number *a, const mp_number *b);
void mp_sub_into(mp_number *r, const mp_number *a, const mp_number *b);
mp_number *mp_add(const mp_number *a, const mp_number *b);
mp_number *mp_sub(const mp_number *a, const mp_number *b);
void mp_add_integer_into(mp_number *r, const mp_number *a, uint64_t n);
void mp_sub_integer_into(mp_number *r, const mp_number *a, uint64_t n);
void mp_mul_integer_into(mp_number *r, const mp_number *a, uint32_t n);
void mp_cond_add_into(mp_number *r, const mp_number *a, const mp_number *b, unsigned yes);
void mp_cond_sub_into(mp_number *r, const mp_number *a, const mp_number *b, unsigned yes);
void mp_and_into(mp_number *r, const mp_number *a, const mp_number *b);
void mp_or_into(mp_number *r, const mp_number *a, const mp_number *b);
void mp_xor_into(mp_number *r, const mp_number *a, const mp_number *b);
void mp_bic_into(mp_number *r, const mp_number *a, const mp_number *b);
void mp_mul_into(mp_number *r, const mp_number *a, const mp_number *b); // r must not overlap
mp_number *mp_mul(const mp_number *a, const mp_number *b);
void mp_select_into(mp_number *r, const mp_number *a, const mp_number *b, unsigned choose_b);
void mp_cond_swap(mp_number *a, mp_number *b, unsigned swap);
void mp_cond_clear(mp_number *x, unsigned clear);

/* Shifts: the fixed ones take a public count, the safe ones a count that may be secret. */
mp_number *mp_lshift_fixed(const mp_number *x, size_t bits);
void mp_lshift_fixed_into(mp_number *r, const mp_number *x, size_t bits);
mp_number *mp_rshift_fixed(const mp_number *x, size_t bits);
void mp_rshift_fixed_into(mp_number *r, const mp_number *x, size_t bits);
mp_number *mp_rshift_safe(const mp_number *x, size_t bits);
void mp_rshift_safe_into(mp_number *r, const mp_number *x, size_t bits);
void mp_lshift_safe_into(mp_number *r, const mp_number *x, size_t bits);

/* For the arithmetic units that multiply repeatedly with scratch of their own: the scratch words a
 * product of inner size n needs, and mp_mul_into with that scratch supplied. */
size_t mp_mul_scratch_words(size_t n);
void mp_mul_into_scratch(mp_number *r, const mp_number *a, const mp_number *b, mp_number *scratch);

/* Word i of x, or zero beyond its capacity (i is public). */
inline BignumInt mp_word(const mp_number *x, size_t i) { return i < x->nw ? x->w[i] : 0; }
