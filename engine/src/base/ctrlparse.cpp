/*
 * The caret-notation parser. ^<n> reads n as a C integer literal (decimal, 0x hexadecimal or
 * leading-0 octal) and keeps its low 8 bits.
 */
#include "base/ctrlparse.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

unsigned char fail(const char **next)
{
    *next = nullptr;
    return 0;
}

}  // namespace

unsigned char ctrlparse(const char *s, const char **next)
{
    if (s[0] != '^' || s[1] == '\0')
        return fail(next);
    const auto c = static_cast<unsigned char>(s[1]);

    if (c == '<') {
        // Only a literal: no sign or blanks, which strtoul would otherwise accept.
        if (!isdigit(static_cast<unsigned char>(s[2])))
            return fail(next);
        char *end;
        const unsigned long n = strtoul(s + 2, &end, 0);
        if (*end != '>')
            return fail(next);
        *next = end + 1;
        return static_cast<unsigned char>(n & 0xFF);
    }

    unsigned char result;
    if (c >= 'a' && c <= 'z')
        result = static_cast<unsigned char>(c - 'a' + 1);
    else if (c == '~')
        result = '^';
    else if ((c >= '@' && c <= '_') || c == '?' || c >= 0x80)
        result = c ^ 0x40;
    else
        return fail(next);
    *next = s + 2;
    return result;
}
