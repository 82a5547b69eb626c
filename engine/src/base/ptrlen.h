/*
 * ptrlen: a borrowed pointer and length for byte strings that need not be NUL-terminated.
 * Comparisons, prefix and suffix tests, word splitting and copying out with mkstr.
 * The marshalling code (marshal.h) hands these out; nothing here allocates but mkstr.
 */
#pragma once

#include <cstddef>

struct ptrlen {
    const void *ptr;
    size_t len;
};

inline ptrlen make_ptrlen(const void *ptr, size_t len) { return ptrlen{ptr, len}; }
ptrlen ptrlen_from_asciz(const char *str);

/* For "%.*s": the length as int, then the bytes. */
#define PTRLEN_PRINTF(pl) static_cast<int>((pl).len), static_cast<const char *>((pl).ptr)
/* A string literal without its NUL. */
#define PTRLEN_LITERAL(lit) make_ptrlen("" lit, sizeof(lit) - 1)

bool ptrlen_eq_string(ptrlen pl, const char *str);
bool ptrlen_eq_ptrlen(ptrlen pl1, ptrlen pl2);
int ptrlen_strcmp(ptrlen pl1, ptrlen pl2);
/* On success the tail (if wanted) is what is left after the prefix, or before the suffix. */
bool ptrlen_startswith(ptrlen whole, ptrlen prefix, ptrlen *tail);
bool ptrlen_endswith(ptrlen whole, ptrlen suffix, ptrlen *tail);
bool ptrlen_contains(ptrlen input, const char *characters);
bool ptrlen_contains_only(ptrlen input, const char *characters);
/* Skips separators, returns the following word and leaves input just after it. */
ptrlen ptrlen_get_word(ptrlen *input, const char *separators);
/* A new NUL-terminated copy, owned by the caller. */
char *mkstr(ptrlen pl);
