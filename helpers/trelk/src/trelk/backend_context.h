/*
 * BackendContext: what every protocol backend is built with: the event loop, the event-channel
 * client, the resolved settings and the host that takes its bytes (trelk_session.h).
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "trelk/backend.h"
#include "trelk/session_settings.h"

namespace trelk {

struct BackendContext {
    helper::EventLoop &loop;
    helper::EventClient &events;
    const SessionSettings &settings;
    BackendHost &host;
};

} // namespace trelk
