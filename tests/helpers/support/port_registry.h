/*
 * Test support: the port registry the verification driver keeps (tests/verification/ports.py),
 * read and written the same way, so C++ tests, the driver and its fixtures running at once never
 * share a port. Ports lie from 20000 up to the low end of the ephemeral range, where neither a
 * port-0 bind nor an outgoing source port lands; each is reserved under an flock as a file per
 * port, in a folder private to this user, naming the owner's pid and start time (a dead owner's
 * entry is reclaimed), and bind-tested before it is handed out.
 */
#pragma once

#include <sys/types.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sshtest {

class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kLowestRegistryPort = 20000;
inline constexpr const char *kEphemeralRange = "/proc/sys/net/ipv4/ip_local_port_range";

// The low end of the ephemeral range the file at `path` gives.
int ephemeralLow(const std::string &path = kEphemeralRange);
// The ports below an ephemeral range that begins at `low`.
std::vector<int> registryCandidates(int low);
// The text of an entry owned by process `pid`: its pid and start time.
std::string portOwnerText(pid_t pid);
// `path` as a folder of this user's alone, made when missing; refused when anything else stands
// there.
std::string privatePortFolder(const std::string &path);

class PortRegistry {
public:
    // This user's shared registry over the ports below the ephemeral range.
    PortRegistry();
    // The registry in `folder` over `ports`.
    PortRegistry(const std::string &folder, std::vector<int> ports);
    const std::string &folder() const { return folder_; }
    std::string entry(int port) const;
    // A port this process owns until its release; throws PortError when none is free.
    int reserve() const;
    // Removes the entry of `port` when this process owns it.
    void release(int port) const;

private:
    // Takes `port` when no live owner holds it and it binds; under the lock.
    bool claim(int port) const;
    std::optional<std::string> readEntry(int port) const;

    std::string folder_;
    std::vector<int> ports_;
};

// A loopback port from this user's registry, owned by this process until it ends: never the
// same twice in one process, nor one that another test or the driver holds.
int freePort();

} // namespace sshtest
