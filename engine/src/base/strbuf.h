/*
 * strbuf: a growable byte string, always NUL-terminated at `len`, that is also a BinarySink
 * (marshal.h), so put_*(sb, ...) appends. Its whole capacity is wiped when it is freed; a
 * no-move strbuf (the _nm constructors) also never leaves a copy behind when it grows.
 */
#pragma once

#include "base/marshal.h"
#include "base/ptrlen.h"

#include <cstddef>

struct strbuf {
    size_t len;
    char *text; /* text[len] is always NUL */
    unsigned char *bytes; /* the same bytes, unsigned */
    BinarySink_IMPLEMENTATION;
};

strbuf *strbuf_new();
strbuf *strbuf_new_nm();
strbuf *strbuf_dup(ptrlen pl);
strbuf *strbuf_dup_nm(ptrlen pl);
void strbuf_free(strbuf *buf);
/* Frees the record and hands over the bytes as a NUL-terminated string (not wiped). */
char *strbuf_to_str(strbuf *buf);
/* Room for n more bytes at the end, for the caller to fill; len grows by n. */
void *strbuf_append(strbuf *buf, size_t n);
void strbuf_shrink_to(strbuf *buf, size_t new_len);
void strbuf_shrink_by(strbuf *buf, size_t amount_to_remove);
/* Removes a final byte c; false when the buffer does not end with it. */
bool strbuf_chomp(strbuf *buf, char c);

/* A strbuf with 4 bytes reserved for a big-endian length of what follows. */
strbuf *strbuf_new_for_agent_query();
void strbuf_finalise_agent_query(strbuf *buf);

inline ptrlen ptrlen_from_strbuf(const strbuf *sb) { return make_ptrlen(sb->text, sb->len); }
