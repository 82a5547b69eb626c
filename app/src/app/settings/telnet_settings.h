/*
 * TelnetSettings: the "Connection/Telnet" page, the two optional Telnet switches of the
 * connection record as "Backend default", "Enabled" or "Disabled", disabled for every other
 * protocol.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/base/shared_enums.h"

namespace app {

class TelnetSettings : public SettingsPage {
    Q_OBJECT

public:
    TelnetSettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                   QWidget *parent = nullptr);
};

} // namespace app
