/*
 * Whether something listens on a Unix socket: a socket file appears at bind(), before its
 * program listens, so a test that talks to a program it started waits for a connection to be
 * taken, not for the file. Shared by the agent and guardian tests.
 */
#pragma once

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace test_support {

// Connects once and hangs up; on failure `error`, if given, says why.
inline bool acceptsConnections(const std::string &path, std::string *error = nullptr)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        if (error)
            *error = "the socket path is too long";
        return false;
    }
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool taken = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (!taken && error)
        *error = std::string("connect: ") + strerror(errno);
    if (fd >= 0)
        close(fd);
    return taken;
}

} // namespace test_support
