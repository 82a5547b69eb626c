/*
 * Building new strings (copies, concatenation, formatting) and small tests on C strings.
 * Every result is a new block from the engine allocator (base/memory.h), owned by the caller;
 * dupvprintf_inner is also the formatter behind strbuf's formatted writes.
 */
#pragma once

#include <cstdarg>
#include <cstddef>

char *dupstr(const char *s);
/* Concatenation of the strings up to the null that ends the argument list; see dupcat. */
char *dupcat_fn(const char *s1, ...);
#define dupcat(...) dupcat_fn(__VA_ARGS__, static_cast<const char *>(nullptr))

char *dupprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
char *dupvprintf(const char *fmt, va_list ap) __attribute__((format(printf, 1, 0)));
/* Formats at buf + oldlen (growing buf in the secret mode, *size being its capacity) and
 * NUL-terminates; returns the possibly moved buffer. */
char *dupvprintf_inner(char *buf, size_t oldlen, size_t *size, const char *fmt, va_list ap)
    __attribute__((format(printf, 4, 0)));

bool strstartswith(const char *s, const char *prefix);
bool strendswith(const char *s, const char *suffix);

/* Session-log file names: '/' becomes '.', anything else is kept. */
char filename_char_sanitise(char c);
