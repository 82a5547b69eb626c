/*
 * Opening files for writing, the would-lose-data test the session log asks before writing, and
 * mkdir -p. Every descriptor opened here is close-on-exec, so children never inherit a log.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/strutils.h"

FILE *f_open(const Filename *fn, const char *mode, bool is_private)
{
    const char *path = filename_to_str(fn);
    if (!is_private) {
        char *cloexec_mode = dupcat(mode, "e");
        FILE *fp = fopen(path, cloexec_mode);
        sfree(cloexec_mode);
        return fp;
    }
    kx_assert(mode[0] == 'w');
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    FILE *fp = fdopen(fd, mode);
    if (!fp)
        close(fd);
    return fp;
}

bool open_for_write_would_lose_data(const Filename *fn)
{
    struct stat st;
    if (stat(filename_to_str(fn), &st) < 0)
        return false;
    return S_ISREG(st.st_mode) && st.st_size > 0;
}

char *make_dir_path(const char *path, mode_t mode)
{
    const size_t len = strlen(path);
    char *prefix = snewn(len + 1, char);
    char *error = nullptr;
    for (size_t end = 0; end <= len && !error; end++) {
        if (end < len && path[end] != '/')
            continue;
        if (end == 0)
            continue;  // the empty prefix before a leading "/"
        memcpy(prefix, path, end);
        prefix[end] = '\0';
        if (mkdir(prefix, mode) < 0 && errno != EEXIST)
            error = dupprintf("%s: mkdir: %s", prefix, strerror(errno));
    }
    sfree(prefix);
    return error;
}
