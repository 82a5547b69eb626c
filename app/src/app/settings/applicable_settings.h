/*
 * Which connection settings a protocol uses. A page shows every control of its category and
 * disables those its draft's protocol does not use. The answer follows the per-protocol table of
 * the helper's transport settings (ConnectionOptions::transportOverrides, kit/) and, for what
 * travels on the helper's command line, the protocols with a network address.
 */
#pragma once

#include "kit/base/shared_enums.h"

namespace app {

enum class ConnectionSetting {
    addressFamily,
    username,
    proxy,
    tcpOptions, // TCP no-delay and TCP keepalives
    keepalive, // the keepalive interval
    terminalType,
    ssh, // compression, every ssh field, agents, the pseudo-terminal, pins, forwardings
    telnet,
    rlogin,
};

bool applies(kit::ConnectionKind kind, ConnectionSetting setting);

} // namespace app
