/*
 * CommandLine: the switches the application passes to its helpers, parsed by one table: the
 * connection helper's whole list, the copy helper's (the identity part, its own switches and
 * its operands) and the SFTP console's (the identity part and the host). Unknown switches, missing values and stray arguments are refused with a
 * FatalError sentence.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace helper {

enum class Protocol { ssh, raw, telnet, rlogin, serial };
enum class Family { any, ipv4, ipv6 };
// Which helper's command line is read: the connection helper's (a host, then perhaps a remote
// command), the copy helper's (options, then operands) or the SFTP console's (options, then the
// host last).
enum class Grammar { connection, copy, console };

struct CommandLine {
    std::optional<Protocol> protocol;
    std::optional<int> port;
    Family family = Family::any;
    std::optional<bool> agentForwarding; // -A / -a
    std::vector<std::string> hostKeyPins;
    std::vector<std::pair<std::string, std::string>> forwardings; // ("-L", spec) and so on
    std::optional<bool> allocatePty; // -t / -T
    bool noShell = false; // -N
    std::optional<bool> useAgent; // -agent / -noagent
    std::optional<std::string> user;
    std::optional<std::string> keyFile;
    std::optional<std::string> certificateFile;
    std::string host;
    std::optional<std::string> remoteCommand; // without its leading space
    std::string serialDevice;
    std::string serialConfig; // the -sercfg text

    // The copy helper's: -sftp, -r, -p, the resume pair (only as the first switch) and the
    // operands, everything after the first argument that is not an option.
    bool sftpOnly = false;
    bool recursive = false;
    bool preserveTimes = false;
    std::optional<std::string> resumeFile; // -kestrune-sftp-resume
    std::optional<std::string> keepPartialFile; // -kestrune-sftp-keep-partial
    std::vector<std::string> operands;

    // argv[0] is the program. Throws FatalError.
    static CommandLine parse(int argc, const char *const *argv, Grammar grammar = Grammar::connection);
};

// Every switch `grammar` reads, in the table's order: what a writer of its lines may give.
std::vector<std::string_view> switchNames(Grammar grammar);

} // namespace helper
