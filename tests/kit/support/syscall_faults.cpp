/*
 * The armed faults of syscall_faults.h and the two system-call stand-ins that take them.
 */
#include "syscall_faults.h"

#include "../../shared/library_call.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// Plain storage: write() runs before and after every static object's lifetime.
char stalledFolder[PATH_MAX]; // empty: no write armed
int renameError = 0; // 0: no rename armed

// What runs before the next rename; only renames call it, once static objects exist.
std::function<void()> &renameMeanwhile()
{
    static std::function<void()> meanwhile;
    return meanwhile;
}

bool isInside(int fd, const char *folder)
{
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path);
    const std::size_t length = std::strlen(folder);
    return n > ssize_t(length) && std::memcmp(path, folder, length) == 0 && path[length] == '/';
}

} // namespace

namespace kit_test {

void stallNextWriteIn(const std::filesystem::path &folder)
{
    const std::string path = std::filesystem::canonical(folder).string();
    std::snprintf(stalledFolder, sizeof stalledFolder, "%s", path.c_str());
}

void failNextRenameat2(int error) { renameError = error; }

void beforeNextRenameat2(std::function<void()> meanwhile) { renameMeanwhile() = std::move(meanwhile); }

} // namespace kit_test

extern "C" ssize_t write(int fd, const void *bytes, size_t count)
{
    static auto *const real = test_support::libraryCall<ssize_t(int, const void *, size_t)>("write");
    if (stalledFolder[0] && isInside(fd, stalledFolder)) {
        stalledFolder[0] = 0;
        return 0;
    }
    return real(fd, bytes, count);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    static auto *const real =
        test_support::libraryCall<int(int, const char *, int, const char *, unsigned int)>("renameat2");
    if (std::function<void()> meanwhile = std::exchange(renameMeanwhile(), nullptr))
        meanwhile();
    if (renameError != 0) {
        errno = std::exchange(renameError, 0);
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
}
