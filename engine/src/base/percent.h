/*
 * Percent coding for the helper storage: '%', bytes below 0x20, bytes from 0x80 and any
 * caller-named byte become "%XX"; decoding turns any valid "%xx" back and copies the rest.
 * Each direction writes to a BinarySink (marshal.h), a C stream or a new strbuf (strbuf.h).
 */
#pragma once

#include "base/marshal.h"
#include "base/strbuf.h"

#include <cstdio>

/* badchars: further bytes to encode, NUL-terminated, or null for none. */
void percent_encode_bs(BinarySink *bs, ptrlen data, const char *badchars);
void percent_encode_fp(FILE *fp, ptrlen data, const char *badchars);
strbuf *percent_encode_sb(ptrlen data, const char *badchars);

void percent_decode_bs(BinarySink *bs, ptrlen data);
void percent_decode_fp(FILE *fp, ptrlen data);
strbuf *percent_decode_sb(ptrlen data);
