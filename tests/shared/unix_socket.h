/*
 * Whether something listens on a Unix socket: a socket file appears at bind(), before its
 * program listens, so a test that talks to a program it started waits for a connection to be
 * taken, not for the file; and a socket file nobody listens on, for writers that must refuse one.
 * Shared by the agent, guardian and session-log tests.
 */
#pragma once

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace test_support {

// The address of the socket at path; false when the path is too long for one.
inline bool socketAddress(const std::string &path, sockaddr_un &address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects once and hangs up; on failure `error`, if given, says why.
inline bool acceptsConnections(const std::string &path, std::string *error = nullptr)
{
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        if (error)
            *error = "the socket path is too long";
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool taken = fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (!taken && error)
        *error = std::string("connect: ") + strerror(errno);
    if (fd >= 0)
        close(fd);
    return taken;
}

// A socket file at path (nothing listens on it).
inline bool makeSocketFile(const std::string &path)
{
    sockaddr_un address;
    if (!socketAddress(path, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return bound;
}

} // namespace test_support
