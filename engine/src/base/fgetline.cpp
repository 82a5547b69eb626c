/*
 * fgetline reads a byte at a time into a buffer that grows in the secret mode (base/memory.h), as
 * lines may hold settings such as passwords. A line ends at its line feed only: a NUL byte read
 * through fgets would look like the end of a short piece, and the next line would be joined on
 * at it.
 */
#include "base/fgetline.h"

#include "base/memory.h"

char *fgetline(FILE *fp)
{
    size_t size = 512, len = 0;
    char *buf = snewn(size, char);
    for (int c; (c = getc(fp)) != EOF;) {
        sgrowarrayn_nm(buf, size, len, 2); /* this byte and the terminator */
        buf[len++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (len == 0) {
        sfree(buf);
        return nullptr;
    }
    buf[len] = '\0';
    return buf;
}
