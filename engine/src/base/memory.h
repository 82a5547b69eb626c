/*
 * The engine's one allocator, its fatal-error hooks and the routines that wipe memory.
 * Every engine unit allocates through these; exhaustion ends the process with "Out of memory".
 */
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

void *safemalloc(size_t n, size_t size, size_t extra);
void *saferealloc(void *p, size_t n, size_t size);
void safefree(void *p);
void *safegrowarray(void *p, size_t *capacity, size_t eltsize, size_t oldlen, size_t extralen,
                    bool secret);
[[noreturn]] void out_of_memory();

/* Both write to standard error; modalfatalbox then aborts. */
[[noreturn]] void modalfatalbox(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void nonfatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

void smemclr(void *p, size_t n);
void burnstr(char *s);
void burnwcs(uint32_t *ws);
bool smemeq(const void *a, const void *b, size_t n);
void *no_op(void *p);
/* smemclr passes each block it has just zeroed to this, which is no_op; tests put an observer
 * here to see what gets wiped. */
extern void *(*volatile wipe_barrier)(void *);

#define snew(type) (static_cast<type *>(safemalloc(1, sizeof(type), 0)))
#define snewn(n, type) (static_cast<type *>(safemalloc((n), sizeof(type), 0)))
#define snew_plus(type, extra) (static_cast<type *>(safemalloc(1, sizeof(type), (extra))))
#define snew_plus_get_aux(ptr) (static_cast<void *>((ptr) + 1))
#define sresize(p, n, type) (static_cast<type *>(saferealloc((p), (n), sizeof(type))))
#define sfree(p) safefree(p)

/* Whether an array of capacity elements holding len needs to grow for extra more: the test
 * every append makes, kept inline so that an append with room costs no call. */
inline bool grow_needed(size_t capacity, size_t len, size_t extra)
{
    return !(capacity > len && capacity - len > extra);
}

/* Grow array p of capacity `size` to hold at least len+extra elements. */
#define sgrowarrayn(p, size, len, extra)                                                       \
    ((p) = grow_needed((size), (len), (extra))                                                \
               ? static_cast<decltype(p)>(                                                    \
                     safegrowarray((p), &(size), sizeof(*(p)), (len), (extra), false))        \
               : (p))
#define sgrowarray(p, size, len) sgrowarrayn(p, size, len, 1)
#define sgrowarrayn_nm(p, size, len, extra)                                                    \
    ((p) = grow_needed((size), (len), (extra))                                                \
               ? static_cast<decltype(p)>(                                                    \
                     safegrowarray((p), &(size), sizeof(*(p)), (len), (extra), true))         \
               : (p))
#define sgrowarray_nm(p, size, len) sgrowarrayn_nm(p, size, len, 1)

/* A violated internal precondition: fatal, naming the condition. Never compiled out. */
#define kx_assert(cond)                                                                        \
    ((cond) ? static_cast<void>(0)                                                            \
            : modalfatalbox("%s:%d: assertion failed: %s", __FILE__, __LINE__, #cond))
