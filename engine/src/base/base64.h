/*
 * Base64 in the standard alphabet with '=' padding, for host-authority records. Encoding can
 * break lines; decoding is lenient, skips line ends and drops any malformed group of four.
 * Each direction writes to a BinarySink (marshal.h), a C stream or a new strbuf (strbuf.h).
 */
#pragma once

#include "base/marshal.h"
#include "base/strbuf.h"

#include <cstdio>

/* n (1 to 3) bytes into four characters at out. */
void base64_encode_atom(const unsigned char *data, int n, char *out);
/* Four characters into up to 3 bytes at out; the count, or 0 for a malformed group. */
int base64_decode_atom(const char *atom, unsigned char *out);

/* cpl <= 0: one unbroken line; otherwise lines of at most cpl characters, each ended by LF. */
void base64_encode_bs(BinarySink *bs, ptrlen data, int cpl);
void base64_encode_fp(FILE *fp, ptrlen data, int cpl);
strbuf *base64_encode_sb(ptrlen data, int cpl);

void base64_decode_bs(BinarySink *bs, ptrlen data);
void base64_decode_fp(FILE *fp, ptrlen data);
strbuf *base64_decode_sb(ptrlen data);
