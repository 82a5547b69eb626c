/*
 * The two SSH wire forms of mp_number on BinarySink and BinarySource (base/marshal.h): the SSH-2
 * mpint string (shortest non-negative form only) and the SSH-1 bit-counted integer. The key
 * parsers read public blobs with these.
 */
#pragma once

#include "base/marshal.h"
#include "crypto/mpint.h"

void BinarySink_put_mp_ssh2(BinarySink *sink, const mp_number *x);
void BinarySink_put_mp_ssh1(BinarySink *sink, const mp_number *x);
/* On any error the source's sticky error state is set and the result is a one-word zero. */
mp_number *BinarySource_get_mp_ssh2(BinarySource *src);
mp_number *BinarySource_get_mp_ssh1(BinarySource *src);

template <typename S> void put_mp_ssh2(S *s, const mp_number *x)
{
    BinarySink_put_mp_ssh2(BinarySink_UPCAST(s), x);
}
template <typename S> void put_mp_ssh1(S *s, const mp_number *x)
{
    BinarySink_put_mp_ssh1(BinarySink_UPCAST(s), x);
}
template <typename S> mp_number *get_mp_ssh2(S *s) { return BinarySource_get_mp_ssh2(BinarySource_UPCAST(s)); }
template <typename S> mp_number *get_mp_ssh1(S *s) { return BinarySource_get_mp_ssh1(BinarySource_UPCAST(s)); }
