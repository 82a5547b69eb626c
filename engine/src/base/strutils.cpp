/*
 * String copies, concatenation and formatting through the engine allocator (base/memory.h).
 * Formatting buffers always grow in the secret mode so no copy of the text survives in freed
 * memory; strbuf.cpp formats into its own buffer through dupvprintf_inner.
 */
#include "base/strutils.h"

#include "base/internal_export.h"
#include "base/memory.h"

#include <cstdio>
#include <cstring>

KX_INTERNAL char *dupstr(const char *s)
{
    if (!s)
        return nullptr;
    const size_t len = strlen(s);
    char *p = snewn(len + 1, char);
    memcpy(p, s, len + 1);
    return p;
}

char *dupcat_fn(const char *s1, ...)
{
    va_list ap;
    size_t len = 0;
    va_start(ap, s1);
    for (const char *s = s1; s; s = va_arg(ap, const char *))
        len += strlen(s);
    va_end(ap);

    char *out = snewn(len + 1, char);
    char *p = out;
    va_start(ap, s1);
    for (const char *s = s1; s; s = va_arg(ap, const char *)) {
        const size_t n = strlen(s);
        memcpy(p, s, n);
        p += n;
    }
    va_end(ap);
    *p = '\0';
    return out;
}

char *dupvprintf_inner(char *buf, size_t oldlen, size_t *size, const char *fmt, va_list ap)
{
    size_t capacity = *size;
    sgrowarrayn_nm(buf, capacity, oldlen, 512);

    for (;;) {
        const size_t space = capacity - oldlen;
        va_list aq;
        va_copy(aq, ap);
        const int written = vsnprintf(buf + oldlen, space, fmt, aq);
        va_end(aq);

        if (written >= 0 && static_cast<size_t>(written) < space)
            break;
        if (written > 0)
            sgrowarrayn_nm(buf, capacity, oldlen + 1, static_cast<size_t>(written));
        else
            sgrowarrayn_nm(buf, capacity, capacity, 1);  // truncation without a length
    }
    *size = capacity;
    return buf;
}

char *dupvprintf(const char *fmt, va_list ap)
{
    size_t size = 0;
    return dupvprintf_inner(nullptr, 0, &size, fmt, ap);
}

char *dupprintf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char *s = dupvprintf(fmt, ap);
    va_end(ap);
    return s;
}

bool strstartswith(const char *s, const char *prefix)
{
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

bool strendswith(const char *s, const char *suffix)
{
    const size_t slen = strlen(s), suflen = strlen(suffix);
    return suflen <= slen && memcmp(s + slen - suflen, suffix, suflen) == 0;
}

char filename_char_sanitise(char c) { return c == '/' ? '.' : c; }
