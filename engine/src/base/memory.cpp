/*
 * Allocation that never fails back to the caller, array growth with an optional secret mode
 * (never resized in place, old block wiped), and wiping that the optimiser cannot remove.
 */
#include "base/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kMaxRequest = 0x7FFFFFFF;

}  // namespace

// Called through a volatile pointer so the zero-fill before it cannot be proven dead.
void *(*volatile wipe_barrier)(void *) = no_op;

void *no_op(void *p) { return p; }

void out_of_memory() { modalfatalbox("Out of memory"); }

void modalfatalbox(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    fflush(stderr);
    abort();
}

void nonfatal(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
}

void *safemalloc(size_t n, size_t size, size_t extra)
{
    size_t bytes;
    if (__builtin_mul_overflow(n, size, &bytes) || __builtin_add_overflow(bytes, extra, &bytes))
        out_of_memory();
    if (bytes == 0)
        bytes = 1;
    void *p = malloc(bytes);
    if (!p)
        out_of_memory();
    return p;
}

void *saferealloc(void *p, size_t n, size_t size)
{
    size_t bytes;
    if (__builtin_mul_overflow(n, size, &bytes) || bytes > kMaxRequest)
        out_of_memory();
    if (bytes == 0)
        bytes = 1;
    void *q = p ? realloc(p, bytes) : malloc(bytes);
    if (!q)
        out_of_memory();
    return q;
}

void safefree(void *p) { free(p); }

void *safegrowarray(void *p, size_t *capacity, size_t eltsize, size_t oldlen, size_t extralen,
                    bool secret)
{
    kx_assert(eltsize > 0);
    const size_t maxsize = SIZE_MAX / eltsize;
    const size_t oldsize = *capacity;
    if (!(oldsize <= maxsize))
        modalfatalbox("assertion failed: oldsize <= maxsize");
    if (!(oldlen <= maxsize))
        modalfatalbox("assertion failed: oldlen <= maxsize");
    if (!(extralen <= maxsize - oldlen))
        modalfatalbox("assertion failed: extralen <= maxsize - oldlen");

    if (oldsize > oldlen + extralen)
        return p;

    size_t increment = oldlen + extralen - oldsize;
    if (increment < 256 / eltsize)
        increment = 256 / eltsize;
    if (increment < oldsize / 16)
        increment = oldsize / 16;
    if (increment > maxsize - oldsize)
        increment = maxsize - oldsize;
    const size_t newsize = oldsize + increment;

    void *q;
    if (secret) {
        q = safemalloc(newsize, eltsize, 0);
        if (p) {
            memcpy(q, p, oldsize * eltsize);
            smemclr(p, oldsize * eltsize);
            sfree(p);
        }
    } else {
        q = saferealloc(p, newsize, eltsize);
    }
    *capacity = newsize;
    return q;
}

void smemclr(void *p, size_t n)
{
    if (p && n) {
        memset(p, 0, n);
        wipe_barrier(p);
    }
}

void burnstr(char *s)
{
    if (s) {
        smemclr(s, strlen(s));
        sfree(s);
    }
}

void burnwcs(uint32_t *ws)
{
    if (ws) {
        size_t len = 0;
        while (ws[len])
            len++;
        smemclr(ws, len * sizeof(*ws));
        sfree(ws);
    }
}

bool smemeq(const void *av, const void *bv, size_t n)
{
    const auto *a = static_cast<const unsigned char *>(av);
    const auto *b = static_cast<const unsigned char *>(bv);
    unsigned accumulator = 0;
    for (size_t i = 0; i < n; i++)
        accumulator |= a[i] ^ b[i];
    return ((256 - accumulator) >> 8) != 0;
}
