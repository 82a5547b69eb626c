/*
 * Comparisons and word splitting over ptrlen byte strings, and mkstr, which copies one out
 * through the engine allocator (base/memory.h).
 */
#include "base/ptrlen.h"

#include "base/memory.h"

#include <cstring>

namespace
{

const unsigned char *bytes_of(ptrlen pl) { return static_cast<const unsigned char *>(pl.ptr); }

bool is_one_of(unsigned char c, const char *characters)
{
    return c != '\0' && strchr(characters, c) != nullptr;
}

}  // namespace

ptrlen ptrlen_from_asciz(const char *str) { return make_ptrlen(str, strlen(str)); }

bool ptrlen_eq_string(ptrlen pl, const char *str)
{
    return ptrlen_eq_ptrlen(pl, ptrlen_from_asciz(str));
}

bool ptrlen_eq_ptrlen(ptrlen pl1, ptrlen pl2)
{
    return pl1.len == pl2.len && (pl1.len == 0 || memcmp(pl1.ptr, pl2.ptr, pl1.len) == 0);
}

int ptrlen_strcmp(ptrlen pl1, ptrlen pl2)
{
    const size_t common = pl1.len < pl2.len ? pl1.len : pl2.len;
    if (common) {
        // memcmp compares as unsigned char, which is the order wanted here.
        if (int c = memcmp(pl1.ptr, pl2.ptr, common))
            return c;
    }
    return pl1.len < pl2.len ? -1 : pl1.len > pl2.len ? 1 : 0;
}

bool ptrlen_startswith(ptrlen whole, ptrlen prefix, ptrlen *tail)
{
    if (whole.len < prefix.len || !ptrlen_eq_ptrlen(make_ptrlen(whole.ptr, prefix.len), prefix))
        return false;
    if (tail)
        *tail = make_ptrlen(bytes_of(whole) + prefix.len, whole.len - prefix.len);
    return true;
}

bool ptrlen_endswith(ptrlen whole, ptrlen suffix, ptrlen *tail)
{
    if (whole.len < suffix.len)
        return false;
    const size_t keep = whole.len - suffix.len;
    if (!ptrlen_eq_ptrlen(make_ptrlen(bytes_of(whole) + keep, suffix.len), suffix))
        return false;
    if (tail)
        *tail = make_ptrlen(whole.ptr, keep);
    return true;
}

bool ptrlen_contains(ptrlen input, const char *characters)
{
    for (size_t i = 0; i < input.len; i++)
        if (is_one_of(bytes_of(input)[i], characters))
            return true;
    return false;
}

bool ptrlen_contains_only(ptrlen input, const char *characters)
{
    for (size_t i = 0; i < input.len; i++)
        if (!is_one_of(bytes_of(input)[i], characters))
            return false;
    return true;
}

ptrlen ptrlen_get_word(ptrlen *input, const char *separators)
{
    const unsigned char *p = bytes_of(*input);
    size_t start = 0;
    while (start < input->len && is_one_of(p[start], separators))
        start++;
    size_t end = start;
    while (end < input->len && !is_one_of(p[end], separators))
        end++;

    const size_t to_consume = end;
    kx_assert(to_consume <= input->len);
    *input = make_ptrlen(p + to_consume, input->len - to_consume);
    return make_ptrlen(p + start, end - start);
}

char *mkstr(ptrlen pl)
{
    char *s = snewn(pl.len + 1, char);
    if (pl.len)
        memcpy(s, pl.ptr, pl.len);
    s[pl.len] = '\0';
    return s;
}
