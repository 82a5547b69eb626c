/*
 * Applicability read from kit's transport table: a record with every transport setting present
 * is mapped for the protocol, and a setting applies when its field survives the mapping.
 */
#include "app/settings/applicable_settings.h"

#include "kit/records/connection_options.h"

namespace app {

namespace {

kit::TransportOverrides everythingFor(kit::ConnectionKind kind)
{
    kit::ConnectionOptions all;
    all.compression = true;
    all.tcpNoDelay = true;
    all.keepaliveSeconds = 1;
    all.terminalType = "t";
    all.rloginLocalUsername = "u";
    all.telnetPassive = true;
    all.proxy = kit::ProxyOptions{};
    return all.transportOverrides(kind);
}

} // namespace

bool applies(kit::ConnectionKind kind, ConnectionSetting setting)
{
    const kit::TransportOverrides mapped = everythingFor(kind);
    using S = ConnectionSetting;
    switch (setting) {
    case S::addressFamily:
    case S::username: // both reach the helper only for protocols with a network address
    case S::proxy: return mapped.proxy.has_value();
    case S::tcpOptions: return mapped.tcpNoDelay.has_value();
    case S::keepalive: return mapped.keepaliveSeconds.has_value();
    case S::terminalType: return mapped.terminalType.has_value();
    case S::ssh: return mapped.compression.has_value();
    case S::telnet: return mapped.telnetPassive.has_value();
    case S::rlogin: return mapped.rloginLocalUsername.has_value();
    }
    return false;
}

} // namespace app
