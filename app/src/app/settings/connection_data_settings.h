/*
 * ConnectionDataSettings: the "Connection/Data" page. "Login details" holds the profile's
 * auto-login user name, "Terminal details" the terminal type of the connection record; both
 * store every edit as typed (an empty terminal type as absence) and leave checking to the
 * profile's validation.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/base/shared_enums.h"

#include <string>

namespace app {

class ConnectionDataSettings : public SettingsPage {
    Q_OBJECT

public:
    ConnectionDataSettings(const Binding<std::string> &username,
                           const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                           QWidget *parent = nullptr);
};

} // namespace app
