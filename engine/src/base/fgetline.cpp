/*
 * fgetline reads with fgets into a buffer that grows in the secret mode (base/memory.h), as
 * lines may hold settings such as passwords.
 */
#include "base/fgetline.h"

#include "base/memory.h"

#include <climits>
#include <cstring>

char *fgetline(FILE *fp)
{
    size_t size = 512, len = 0;
    char *buf = snewn(size, char);
    buf[0] = '\0';
    for (;;) {
        const size_t room = size - len < INT_MAX ? size - len : INT_MAX;
        if (!fgets(buf + len, static_cast<int>(room), fp))
            break;
        len += strlen(buf + len);
        if (len > 0 && buf[len - 1] == '\n')
            return buf;
        sgrowarrayn_nm(buf, size, len + 1, 512);
    }
    if (len == 0) {
        sfree(buf);
        return nullptr;
    }
    buf[len] = '\0';
    return buf;
}
