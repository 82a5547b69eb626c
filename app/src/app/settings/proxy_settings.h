/*
 * ProxySettings: the "Connection/Proxy" page over the connection record's proxy
 * (kit/proxy_options.h): method, server, name resolution, localhost and exclusions, and the SSH
 * jump host's user name and key file, which are enabled only while the method is the jump host.
 * Showing the page stores nothing; the first change stores a proxy record of defaults with that
 * change. The Browse button calls `browseJumpKey`. Disabled for serial lines.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/records/proxy_options.h"
#include "kit/base/shared_enums.h"

#include <functional>

namespace app {

// The options' proxy, reading the defaults while none is stored; a write that leaves a missing
// proxy at its defaults stores nothing.
Binding<kit::ProxyOptions> proxyRecord(const Binding<kit::ConnectionOptions> &options);

class ProxySettings : public SettingsPage {
    Q_OBJECT

public:
    ProxySettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                  std::function<void()> browseJumpKey, QWidget *parent = nullptr);
};

} // namespace app
