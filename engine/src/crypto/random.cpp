/*
 * Random bytes from arc4random_buf, and random integers: a given number of uniform bits, and values
 * below a limit or in a range by reducing 128 more bits than the limit's width (bias below 2^-128).
 * Built on mpint.h and modarith.h.
 */
#include "crypto/random.h"

#include <cstdlib>

#include "base/memory.h"
#include "crypto/modarith.h"

void random_read(void *buf, size_t len) { arc4random_buf(buf, len); }

mp_number *mp_random_bits_fn(size_t bits, random_read_fn_t gen)
{
    size_t bytes = (bits + 7) / 8;
    uint8_t *buf = snewn(bytes ? bytes : 1, uint8_t);
    gen(buf, bytes);
    if (bytes)
        buf[0] &= 0xFF >> (8 * bytes - bits);
    mp_number *x = mp_from_bytes_be(buf, bytes);
    smemclr(buf, bytes);
    sfree(buf);
    return x;
}

mp_number *mp_random_upto_fn(const mp_number *limit, random_read_fn_t gen)
{
    mp_number *wide = mp_random_bits_fn(mp_max_bits(limit) + 128, gen);
    mp_number *r = mp_mod(wide, limit);
    mp_free(wide);
    return r;
}

mp_number *mp_random_in_range_fn(const mp_number *lo, const mp_number *hi, random_read_fn_t gen)
{
    mp_number *span = mp_sub(hi, lo);
    mp_number *offset = mp_random_upto_fn(span, gen);
    mp_number *r = mp_make_sized(hi->nw);
    mp_add_into(r, lo, offset);
    mp_free(span);
    mp_free(offset);
    return r;
}
