/*
 * fgetline reads a byte at a time into a buffer that grows in the secret mode (base/memory.h), as
 * lines may hold settings such as passwords. A line ends at its line feed only: a NUL byte read
 * through fgets would look like the end of a short piece, and the next line would be joined on
 * at it. A line past the bound costs no more memory than the bound: the rest of it is passed
 * over in chunks.
 */
#include "base/fgetline.h"

#include <cstring>

#include "base/memory.h"

namespace {

/* Reads up to and including the next line feed in chunks, keeping nothing. fgets stops after
 * the first line feed it reads, and the chunk is cleared before each read, so a line feed in the
 * chunk is that one, whatever NUL bytes come before it. */
void pass_rest_of_line(FILE *fp)
{
    char chunk[8192];
    do
        memset(chunk, 0, sizeof chunk);
    while (fgets(chunk, sizeof chunk, fp) && !memchr(chunk, '\n', sizeof chunk));
    smemclr(chunk, sizeof chunk);
}

}  // namespace

char *fgetline(FILE *fp, size_t *skipped)
{
    size_t size = 512, len = 0;
    char *buf = snewn(size, char);
    for (int c; (c = getc(fp)) != EOF;) {
        if (c != '\n' && len == fgetline_limit) {
            pass_rest_of_line(fp);
            smemclr(buf, len);
            len = 0;
            if (skipped)
                ++*skipped;
            continue;
        }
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
