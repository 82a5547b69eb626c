/*
 * CommandLine: the switches the application passes to its helpers (the connection helper's
 * whole list; the copy and SFTP helpers use the identity part), parsed by one table. Unknown
 * switches, missing values and stray arguments are refused with a FatalError sentence.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace helper {

enum class Protocol { ssh, raw, telnet, rlogin, serial };
enum class Family { any, ipv4, ipv6 };

struct CommandLine {
    std::optional<Protocol> protocol;
    std::optional<int> port;
    Family family = Family::any;
    std::optional<bool> agentForwarding; // -A / -a
    std::vector<std::string> hostKeyPins;
    std::vector<std::pair<std::string, std::string>> forwardings; // ("-L", spec) and so on
    std::optional<bool> allocatePty;                              // -t / -T
    bool noShell = false;                                         // -N
    std::optional<bool> useAgent;                                 // -agent / -noagent
    std::optional<std::string> user;
    std::optional<std::string> keyFile;
    std::optional<std::string> certificateFile;
    std::string host;
    std::optional<std::string> remoteCommand; // without its leading space
    std::string serialDevice;
    std::string serialConfig; // the -sercfg text

    // argv[0] is the program. Throws FatalError.
    static CommandLine parse(int argc, const char *const *argv);
};

} // namespace helper
