/*
 * What a session's launch hands its child besides the program and arguments: the helper
 * interface it decides first (the transport line, the connection proxy, whether an event
 * channel is wanted), the child's environment built from the application's own, and the
 * terminal line modes. Pure functions over kit's records; TerminalSession::launch uses them.
 */
#pragma once

#include "app/session/line_modes.h"

#include "kit/records/proxy_options.h"
#include "kit/records/terminal_options.h"
#include "kit/records/transport_overrides.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Which of the helper's requests the application answers itself, and whether it takes the
// helper's event-log lines.
struct LaunchFlags {
    bool collectEvents = false;
    bool nativeSerial = false;
    bool nativeRekey = false;
    bool nativeHostKeys = false;
    bool nativeAuthentication = false;
    bool nativeWarnings = false;
};

// Everything a launch is asked to start.
struct LaunchRequest {
    std::string path; // also the child's first argument
    std::vector<std::string> arguments;
    std::string title; // used when the options carry no window title
    std::filesystem::path storageDirectory;
    LaunchFlags flags;
    kit::TransportOverrides transportOverrides;
    std::optional<std::string> sshServerIdentity;
    std::optional<std::filesystem::path> agentSocket;
};

// The decisions taken before the child starts.
struct HelperInterface {
    // The TIDEWELL_TRANSPORT_OPTIONS value, absent when every field is at its default.
    std::optional<std::string> transportLine;
    // The launch's proxy when its method can prompt for credentials natively.
    std::optional<kit::ProxyOptions> connectionProxy;
    bool wantsChannel = false;

    // With any SSH-facing flag or event collection on, the session's own local echo and line
    // editing travel in the transport line (the helper then sets them). Throws the encoder's
    // ProfileError.
    static HelperInterface plan(const LaunchRequest &request, const kit::TerminalOptions &options);
};

// Keys map to values, kept sorted by key: the order the child receives them in.
using Environment = std::map<std::string, std::string>;

// The process's own environment; a repeated key keeps its first value, as getenv reads it.
Environment processEnvironment();

// The environment as "KEY=VALUE" entries in key order, as a child receives it.
std::vector<std::string> environmentEntries(const Environment &environment);

// The child's environment as "KEY=VALUE" entries sorted by key. `childEventDescriptor` is the
// number of the channel's helper end when there is a channel.
std::vector<std::string> childEnvironment(Environment environment, const LaunchRequest &request,
                                          const HelperInterface &helper,
                                          std::optional<int> childEventDescriptor);

// The session's local echo and line editing, or with an event channel the driver's own (the
// helper then sets them itself).
LineModes lineModes(bool hasChannel, const kit::TerminalOptions &options);

} // namespace app
