/*
 * Opens /dev/null on whichever of descriptors 0-2 is closed, so later opens never take them.
 */
#include "app/session/standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace app {

bool ensureStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        // open() returns the lowest free number, which is fd while the lower ones are open.
        const int opened = open("/dev/null", O_RDWR);
        if (opened < 0)
            return false;
        if (opened != fd) {
            close(opened);
            return false;
        }
    }
    return true;
}

} // namespace app
