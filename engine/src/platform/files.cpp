/*
 * Opening files for writing, the session log's open of a regular file only, the would-lose-data
 * test it asks before writing, and mkdir -p. Every descriptor opened here is close-on-exec, so
 * children never inherit a log.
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

int not_regular(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

namespace {

/* Opens the existing file, or creates a new one where nothing is (O_EXCL: a name that is a
 * dangling link is not followed). O_NONBLOCK keeps a FIFO without a reader from waiting. */
int open_or_create(const char *path, int flags)
{
    const int fd = open(path, flags | O_NONBLOCK);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    return open(path, flags | O_NONBLOCK | O_CREAT | O_EXCL, 0600);
}

}  // namespace

int open_regular_for_write(const Filename *fn, bool append)
{
    const char *path = filename_to_str(fn);
    /* Opening a device can act on it: what is known not to be a file is refused unopened. */
    struct stat st;
    if (stat(path, &st) == 0 && not_regular(st)) {
        errno = not_regular(st);
        return -1;
    }
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0);
    const int fd = open_or_create(path, flags);
    if (fd < 0)
        return -1;
    /* The name may have changed since the stat; the descriptor is what is written. */
    int error = fstat(fd, &st) < 0 ? errno : not_regular(st);
    if (!error && !append && ftruncate(fd, 0) < 0)
        error = errno;
    if (!error && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0)
        error = errno;
    if (error) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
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
