/*
 * SSH-2 and SSH-1 wire forms of mp_number. The writers' lengths follow from the bit length, which
 * the form itself reveals; the readers take public data and refuse negative, redundantly padded
 * or over-long numbers by setting the source's invalid state. Built on base/marshal.h.
 */
#include "crypto/mpint_wire.h"

#include "base/memory.h"

namespace {

void put_bytes_be(BinarySink *sink, const mp_number *x, size_t len)
{
    for (size_t i = len; i-- > 0;)
        BinarySink_put_byte(sink, mp_get_byte(x, i));
}

mp_number *refuse(BinarySource *src)
{
    if (src->err == BSE_NO_ERROR)
        src->err = BSE_INVALID;
    return mp_from_integer(0);
}

} // namespace

void BinarySink_put_mp_ssh2(BinarySink *sink, const mp_number *x)
{
    // One byte more than the whole bytes of the bit length keeps the top bit clear (non-negative).
    size_t bits = mp_get_nbits(x);
    size_t len = bits ? bits / 8 + 1 : 0;
    BinarySink_put_uint32(sink, static_cast<uint32_t>(len));
    put_bytes_be(sink, x, len);
}

void BinarySink_put_mp_ssh1(BinarySink *sink, const mp_number *x)
{
    size_t bits = mp_get_nbits(x);
    kx_assert(bits < 0x10000);
    BinarySink_put_uint16(sink, static_cast<uint16_t>(bits));
    put_bytes_be(sink, x, (bits + 7) / 8);
}

mp_number *BinarySource_get_mp_ssh2(BinarySource *src)
{
    ptrlen pl = BinarySource_get_string(src);
    if (src->err != BSE_NO_ERROR)
        return mp_from_integer(0);
    const unsigned char *p = static_cast<const unsigned char *>(pl.ptr);
    if (pl.len > 0 && p[0] >= 0x80)
        return refuse(src); // negative
    if (pl.len > 0 && p[0] == 0 && (pl.len == 1 || p[1] < 0x80))
        return refuse(src); // a leading zero byte that is not needed
    return mp_from_bytes_be(p, pl.len);
}

mp_number *BinarySource_get_mp_ssh1(BinarySource *src)
{
    unsigned bits = BinarySource_get_uint16(src);
    ptrlen pl = BinarySource_get_data(src, (bits + 7) / 8);
    if (src->err != BSE_NO_ERROR)
        return mp_from_integer(0);
    mp_number *x = mp_from_bytes_be(pl.ptr, pl.len);
    if (mp_get_nbits(x) > bits) {
        mp_free(x);
        return refuse(src);
    }
    return x;
}
