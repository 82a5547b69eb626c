/*
 * The byte stream to an SSH destination, the same for every helper: straight or through a TCP
 * proxy (proxy_client.h), or through an SSH jump host, whose own login (ssh_login.h) opens a
 * direct-tcpip tunnel (ssh_jump_tunnel.h) to the destination.
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "route/session_settings.h"
#include "route/ssh_login.h"

#include <memory>
#include <string>

namespace route {

// Whatever must live as long as a stream does (a jump host's connection and its relay).
class SshCarrier {
public:
    virtual ~SshCarrier() = default;
};

struct SshStream {
    int fd = -1; // a connected stream socket, handed to the login
    std::string firstBytes; // the server's first bytes, already read
    std::unique_ptr<SshCarrier> carrier;
    bool answeredPrompts = false; // the user answered prompts on the way (a jump host's login)
};

// The stream to the destination through the session's SSH jump host. Throws FatalError.
SshStream openThroughJumpHost(helper::EventLoop &loop, helper::EventClient &events,
                              const SessionSettings &settings);

// The stream to the destination by the session's route: the jump host when there is one, else
// directly or through the proxy. Throws FatalError.
SshStream openSshStream(helper::EventLoop &loop, helper::EventClient &events,
                        const SessionSettings &settings);

// The destination's login: its host, port and user, and the key, certificate and pins of the
// session's SSH settings.
SshEndpoint destinationEndpoint(const SessionSettings &settings);

} // namespace route
