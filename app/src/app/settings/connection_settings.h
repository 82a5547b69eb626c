/*
 * ConnectionSettings: the page of the "Connection" categories, one group set per category
 * (keepalives, TCP and the address family; SSH compression and session; agent authentication,
 * forwarding and source; the remote pseudo-terminal), with what the protocol does not use
 * disabled (applicable_settings.h). It edits the connection record only through its binding.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/base/shared_enums.h"

#include <string>

namespace app {

class ConnectionSettings : public SettingsPage {
    Q_OBJECT

public:
    ConnectionSettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                       const std::string &category, QWidget *parent = nullptr);

private:
    void addNetworkGroups(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind);
    void addSSHGroup(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind);
    void addAgentGroup(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind);
    void addTerminalGroup(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind);
};

} // namespace app
