/*
 * The armed change of open_faults.h and the open() stand-in that makes it.
 */
#include "open_faults.h"

#include "../../shared/library_call.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <utility>

namespace {

// Plain storage: open() may run before and after every static object's lifetime.
char armedPath[PATH_MAX]; // empty: nothing armed

// What runs before the armed open; only that open calls it, once static objects exist.
std::function<void()> &openMeanwhile()
{
    static std::function<void()> meanwhile;
    return meanwhile;
}

} // namespace

namespace engine_test {

void beforeNextOpenOf(const std::string &path, std::function<void()> meanwhile)
{
    openMeanwhile() = std::move(meanwhile);
    std::snprintf(armedPath, sizeof armedPath, "%s", path.c_str());
}

} // namespace engine_test

extern "C" int open(const char *path, int flags, ...)
{
    static auto *const real = test_support::libraryCall<int(const char *, int, ...)>("open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (armedPath[0] && std::strcmp(path, armedPath) == 0) {
        armedPath[0] = 0;
        if (std::function<void()> meanwhile = std::exchange(openMeanwhile(), nullptr))
            meanwhile();
    }
    return real(path, flags, mode);
}
