/*
 * Hexadecimal and decimal text forms of mp_number. The writers produce every digit position and
 * strip leading zeros by masked moves, so their work depends only on the word count; the readers
 * run in variable time (they read public constants and test input).
 */
#include <cstring>

#include "base/memory.h"
#include "crypto/mpint.h"

namespace {

/* 1 when i < limit, for values below 2^63, without a branch. */
BignumInt ct_below(size_t i, size_t limit) { return (static_cast<BignumInt>(i) - limit) >> 63; }

/*
 * buf holds len digit characters. Moves the digits left past the leading '0's (keeping at least
 * one) by one masked pass per bit of the count, and NUL-fills everything after the last digit.
 */
void strip_leading_zeros(char *buf, size_t len)
{
    BignumInt found = 0, first = len - 1;
    for (size_t i = 0; i + 1 < len; i++) {
        BignumInt here = ct_nonzero(static_cast<uint8_t>(buf[i] ^ '0')) & ~found;
        first = ct_select(first, i, here);
        found |= here;
    }
    for (size_t step = 1, k = 0; step < len; step <<= 1, k++) {
        BignumInt yes = first >> k;
        for (size_t i = 0; i + step < len; i++)
            buf[i] = static_cast<char>(ct_select(static_cast<uint8_t>(buf[i]),
                                                 static_cast<uint8_t>(buf[i + step]), yes));
    }
    size_t digits_left = len - first;
    for (size_t i = 0; i < len; i++)
        buf[i] = static_cast<char>(static_cast<uint8_t>(buf[i]) & ct_mask(ct_below(i, digits_left)));
    buf[len] = '\0';
}

char *get_hex(const mp_number *x, BignumInt letter_offset)
{
    size_t len = x->nw * BIGNUM_INT_BYTES * 2;
    char *buf = snewn(len + 1, char);
    for (size_t i = 0; i < len; i++) {
        size_t nibble = len - 1 - i;
        BignumInt digit = (x->w[nibble / 16] >> (4 * (nibble % 16))) & 0xF;
        BignumInt is_letter = (digit + 6) >> 4;
        buf[i] = static_cast<char>(digit + '0' + (letter_offset & ct_mask(is_letter)));
    }
    strip_leading_zeros(buf, len);
    return buf;
}

/* x mod 10, from 16-bit pieces: 2^16 = 6 (mod 10), so every piece above the lowest counts six
 * times. The sum is folded below 2^32 and reduced by a multiply with the reciprocal of 10. */
BignumInt low_decimal_digit(const mp_number *x)
{
    BignumInt rest = 0;
    for (size_t i = 0; i < x->nw; i++)
        for (unsigned piece = 0; piece < 4; piece++)
            rest += (x->w[i] >> (16 * piece)) & 0xFFFF;
    BignumInt lowest = x->w[0] & 0xFFFF;
    BignumInt acc = lowest + 6 * (rest - lowest);
    for (int fold = 0; fold < 4; fold++)
        acc = (acc & 0xFFFF) + 6 * (acc >> 16);
    BignumInt low_digit = acc - 10 * ((acc * 0xCCCCCCCDu) >> 35);
    ct_assert_clear(1 ^ ((low_digit - 10) >> 63), "low_digit < 10");
    return low_digit;
}

/* x = x / 5 for an x that 5 divides, lowest word first (exact division by the inverse of 5). */
void exact_div5(mp_number *x)
{
    constexpr BignumInt kInverse5 = 0xCCCCCCCCCCCCCCCDu;
    BignumInt carry = 0;
    for (size_t i = 0; i < x->nw; i++) {
        BignumDblInt d = static_cast<BignumDblInt>(x->w[i]) - carry;
        BignumInt s = static_cast<BignumInt>(d);
        BignumInt borrow = static_cast<BignumInt>(d >> BIGNUM_INT_BITS) & 1;
        BignumInt q = s * kInverse5, hi;
        ct_mul_add(q, 5, 0, 0, &hi);
        x->w[i] = q;
        carry = hi + borrow;
    }
}

unsigned hex_nibble(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
        return static_cast<unsigned>((c & 0xF) + 9);
    return static_cast<unsigned>(c & 0xF);
}

} // namespace

char *mp_get_hex(const mp_number *x) { return get_hex(x, 'a' - '0' - 10); }

char *mp_get_hex_uppercase(const mp_number *x) { return get_hex(x, 'A' - '0' - 10); }

char *mp_get_decimal(const mp_number *x)
{
    kx_assert(x->nw < (SIZE_MAX - 1) / 9344);
    size_t len = x->nw * 9344 / 485 + 1;
    char *buf = snewn(len + 1, char);
    mp_number *t = mp_copy(x);
    for (size_t i = len; i-- > 0;) {
        BignumInt digit = low_decimal_digit(t);
        buf[i] = static_cast<char>('0' + digit);
        mp_sub_integer_into(t, t, digit);
        mp_rshift_fixed_into(t, t, 1);
        exact_div5(t);
    }
    mp_free(t);
    strip_leading_zeros(buf, len);
    return buf;
}

void mp_dump(FILE *fp, const char *prefix, const mp_number *x, const char *suffix)
{
    fprintf(fp, "%s0x", prefix);
    for (size_t i = mp_max_bytes(x); i-- > 0;)
        fprintf(fp, "%02X", mp_get_byte(x, i));
    fputs(suffix, fp);
}

mp_number *mp_from_decimal_pl(const char *text, size_t len)
{
    kx_assert(len < SIZE_MAX / 196);
    mp_number *x = mp_make_sized(len * 196 / 3776 + 1);
    for (size_t i = 0; i < len; i++) {
        // value * 10 + digit modulo the width; an unchecked character is a byte-sized digit
        BignumInt carry = static_cast<uint8_t>(text[i] - '0');
        for (size_t k = 0; k < x->nw; k++)
            x->w[k] = ct_mul_add(x->w[k], 10, carry, 0, &carry);
    }
    return x;
}

mp_number *mp_from_decimal(const char *text) { return mp_from_decimal_pl(text, strlen(text)); }

mp_number *mp_from_hex_pl(const char *text, size_t len)
{
    kx_assert(len <= SIZE_MAX / 4);
    size_t bits = len * 4;
    mp_number *x = mp_make_sized(bits ? (bits + BIGNUM_INT_BITS - 1) / BIGNUM_INT_BITS : 1);
    for (size_t k = 0; k < len; k++) {
        BignumInt nibble = hex_nibble(text[len - 1 - k]);
        x->w[k / 16] |= nibble << (4 * (k % 16));
    }
    return x;
}

mp_number *mp_from_hex(const char *text) { return mp_from_hex_pl(text, strlen(text)); }
