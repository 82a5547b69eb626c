/*
 * SessionSettings: everything a helper needs for one connection, resolved in one place: the stored
 * "Default Settings" (helper/stored_defaults.h) give every value, the application's transport
 * line (helper/helper_environment.h) overrides what it carries, and the command line
 * (helper/command_line.h) has the last word. The backends read only this record.
 */
#pragma once

#include "helper/command_line.h"
#include "helper/helper_environment.h"
#include "helper/stored_defaults.h"
#include "route/ssh_settings.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace route {

enum class ProxyKind { none, socks4, socks5, http, sshJump, localCommand, unsupported };

struct ProxySettings {
    ProxyKind kind = ProxyKind::none;
    std::string host;
    int port = 0;
    bool remoteDNS = true;
    bool includeLocalhost = false;
    std::vector<std::string> exclusions; // patterns with "*" at most at one end
    std::string username; // stored credentials, if any
    std::string password;
    std::string command; // the stored local command, for localCommand
    // An SSH jump host's login name and key file, from the transport line only. An empty name
    // is asked for; an empty path offers no key file.
    std::string jumpUsername;
    std::string jumpKeyFile;
};

// 0 force on, 1 force off, 2 the protocol decides.
enum class LineMode { forceOn = 0, forceOff = 1, automatic = 2 };

struct SessionSettings {
    helper::Protocol protocol = helper::Protocol::raw;
    std::string host;
    int port = 0;
    helper::Family family = helper::Family::any;
    std::string user; // the remote user name, possibly empty
    bool tcpNoDelay = true;
    bool tcpKeepalives = false;
    int keepaliveSeconds = 0;
    std::string terminalType;
    std::string terminalSpeed; // Telnet's "output,input" pair
    std::string rloginLocalUser;
    std::string rloginSpeed;
    bool telnetPassive = false;
    bool telnetRFCEnvironment = false;
    bool telnetNewLine = true; // Return sends the Telnet new line (CR LF)
    std::vector<std::pair<std::string, std::string>> environment;
    LineMode localEcho = LineMode::automatic;
    LineMode localEdit = LineMode::automatic;
    ProxySettings proxy;
    std::string serialDevice;
    std::string serialConfig;
    SshSettings ssh;

    static SessionSettings resolve(const helper::CommandLine &line,
                                   const std::optional<kit::TransportOverrides> &transport,
                                   const helper::StoredDefaults &defaults);
};

} // namespace route
