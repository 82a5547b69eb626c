/*
 * BackendContext: what every protocol backend is built with: the event loop, the event-channel
 * client, the resolved settings (the shared route's, and the SSH session's own) and the host
 * that takes its bytes (trelk_session.h).
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "route/session_settings.h"
#include "trelk/backend.h"
#include "trelk/ssh_session_options.h"

namespace trelk {

struct BackendContext {
    helper::EventLoop &loop;
    helper::EventClient &events;
    const route::SessionSettings &settings;
    const SshSessionOptions &sshOptions; // read by the SSH backend alone
    BackendHost &host;
};

} // namespace trelk
