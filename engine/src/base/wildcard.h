/*
 * Wildcard matching for host-name patterns: '*' any run, '?' any byte, '[...]' a class
 * ('^' negates, ranges either way round), '\' makes the next byte literal. Case-sensitive,
 * byte-wise. Malformed wildcards give a negative code whose text wc_error returns.
 */
#pragma once

#include "base/ptrlen.h"

enum {
    WC_TRAILINGBACKSLASH = 1, /* returned negated, as are the others */
    WC_UNCLOSEDCLASS,
    WC_INVALIDRANGE,
};

/* 1 on a match of the whole target, 0 on none, or -WC_* once matching meets a malformed part. */
int wc_match(const char *wildcard, const char *target);
int wc_match_pl(const char *wildcard, ptrlen target);
/* True when the wildcard matches one string only; that string (escapes removed) goes to out,
 * which needs strlen(wildcard) + 1 bytes, unless out is null. */
bool wc_unescape(char *out, const char *wildcard);
const char *wc_error(int value); /* the code may be given negated or not */
