/*
 * readUntil over poll(2), and the /proc checks of a pid.
 */
#include "pty_reading.h"

#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace app_test {

std::string readUntil(int fd, const std::string &wanted, std::chrono::milliseconds timeout)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text.find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

bool processListed(int pid)
{
    struct stat info {};
    return stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0;
}

std::optional<std::chrono::milliseconds> timeUntilUnlisted(int pid, std::chrono::milliseconds timeout)
{
    const auto start = std::chrono::steady_clock::now();
    while (processListed(pid)) {
        if (std::chrono::steady_clock::now() - start >= timeout)
            return std::nullopt;
        usleep(2'000);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

} // namespace app_test
