/*
 * The port registry shared with the verification driver (see port_registry.h); its layout and
 * its entries' text are those of tests/verification/ports.py.
 */
#include "port_registry.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

namespace sshtest {

namespace {

const char *const kRegistryPrefix = "/tmp/kv-ports-"; // and the user's uid
const char *const kLockName = "lock";

bool allDigits(const std::string &text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

[[noreturn]] void failWithErrno(const std::string &what)
{
    throw PortError(what + ": " + std::strerror(errno));
}

// The start time of process `pid` in clock ticks, none when there is no such process; with the
// pid it names one process, even after the pid is reused.
std::optional<unsigned long long> startTime(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces and parentheses: read after the last one.
    const size_t name_end = text.rfind(')');
    if (name_end == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(name_end + 1));
    std::string field;
    for (int index = 0; index <= 19; ++index)
        if (!(fields >> field))
            return std::nullopt;
    if (!allDigits(field))
        return std::nullopt;
    return std::stoull(field);
}

bool ownerAlive(const std::string &text)
{
    std::istringstream fields(text);
    std::string pid, start, more;
    if (!(fields >> pid >> start) || fields >> more)
        return false; // a file its writer never finished
    // No pid has more than seven digits (the kernel's ceiling is 4194304).
    if (pid.size() > 7 || !allDigits(pid))
        return false;
    const std::optional<unsigned long long> started = startTime(std::stoi(pid));
    return started && std::to_string(*started) == start;
}

bool bindable(int port)
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        failWithErrno("a socket to try a port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(probe);
    return bound;
}

// The registry's lock, held while the object lives.
class RegistryLock {
public:
    explicit RegistryLock(const std::string &folder)
    {
        const std::string path = folder + "/" + kLockName;
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            failWithErrno("cannot open " + path);
        if (flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            failWithErrno("cannot lock " + path);
        }
    }
    ~RegistryLock() { close(fd_); }
    RegistryLock(const RegistryLock &) = delete;
    RegistryLock &operator=(const RegistryLock &) = delete;

private:
    int fd_ = -1;
};

// This process's ports in this user's registry, given back as the process ends (an entry left
// behind by a process that ended otherwise is reclaimed by the next claimer).
class HeldPorts {
public:
    int reserve()
    {
        const std::lock_guard lock(mutex_);
        held_.push_back(registry_.reserve());
        return held_.back();
    }
    ~HeldPorts()
    {
        for (int port : held_)
            try {
                registry_.release(port);
            } catch (const PortError &) {
                // Left for the next claimer to reclaim.
            }
    }

private:
    std::mutex mutex_;
    PortRegistry registry_;
    std::vector<int> held_;
};

} // namespace

int ephemeralLow(const std::string &path)
{
    std::ifstream range(path);
    int low = 0;
    if (!(range >> low))
        throw PortError("cannot read the ephemeral range from " + path);
    return low;
}

std::vector<int> registryCandidates(int low)
{
    if (low <= kLowestRegistryPort)
        throw PortError("the ephemeral range begins at " + std::to_string(low) + ", leaving no port from " +
                        std::to_string(kLowestRegistryPort));
    std::vector<int> ports(static_cast<size_t>(low - kLowestRegistryPort));
    for (size_t at = 0; at < ports.size(); ++at)
        ports[at] = kLowestRegistryPort + static_cast<int>(at);
    return ports;
}

std::string portOwnerText(pid_t pid)
{
    const std::optional<unsigned long long> started = startTime(pid);
    if (!started)
        throw PortError("no process " + std::to_string(pid) + " to own a port");
    return std::to_string(pid) + " " + std::to_string(*started) + "\n";
}

std::string privatePortFolder(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        failWithErrno("cannot make " + path);
    struct stat found {};
    if (lstat(path.c_str(), &found) != 0)
        failWithErrno("cannot examine " + path);
    if (!S_ISDIR(found.st_mode) || found.st_uid != geteuid() || (found.st_mode & 0077) != 0)
        throw PortError(path + " is not a folder private to this user");
    return path;
}

PortRegistry::PortRegistry()
    : PortRegistry(kRegistryPrefix + std::to_string(geteuid()), registryCandidates(ephemeralLow()))
{
}

PortRegistry::PortRegistry(const std::string &folder, std::vector<int> ports)
    : folder_(privatePortFolder(folder)), ports_(std::move(ports))
{
}

std::string PortRegistry::entry(int port) const { return folder_ + "/" + std::to_string(port); }

std::optional<std::string> PortRegistry::readEntry(int port) const
{
    const int fd = open(entry(port).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        failWithErrno("cannot read " + entry(port));
    }
    std::string text;
    char buffer[64];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    return text;
}

bool PortRegistry::claim(int port) const
{
    const std::optional<std::string> held = readEntry(port);
    if (held && ownerAlive(*held))
        return false;
    if (!bindable(port))
        return false;
    if (held && unlink(entry(port).c_str()) != 0)
        failWithErrno("cannot remove " + entry(port));
    const int fd = open(entry(port).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        failWithErrno("cannot write " + entry(port));
    const std::string owner = portOwnerText(getpid());
    const bool written = write(fd, owner.data(), owner.size()) == static_cast<ssize_t>(owner.size());
    close(fd);
    if (!written)
        failWithErrno("cannot write " + entry(port));
    return true;
}

int PortRegistry::reserve() const
{
    std::random_device device;
    const size_t first =
        ports_.empty() ? 0 : std::uniform_int_distribution<size_t>(0, ports_.size() - 1)(device);
    const RegistryLock lock(folder_);
    for (size_t step = 0; step < ports_.size(); ++step) {
        const int port = ports_[(first + step) % ports_.size()];
        if (claim(port))
            return port;
    }
    throw PortError("no free port among the " + std::to_string(ports_.size()) + " from " +
                    std::to_string(kLowestRegistryPort));
}

void PortRegistry::release(int port) const
{
    const RegistryLock lock(folder_);
    if (readEntry(port) == portOwnerText(getpid()) && unlink(entry(port).c_str()) != 0)
        failWithErrno("cannot remove " + entry(port));
}

int freePort()
{
    static HeldPorts held;
    return held.reserve();
}

} // namespace sshtest
