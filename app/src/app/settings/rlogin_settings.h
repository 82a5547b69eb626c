/*
 * RloginSettings: the "Connection/Rlogin" page. The local user name is either the backend's
 * ("Use backend local username" ticked, nothing stored) or the field's text, an empty name
 * included, which stays distinct from absence; the advertised speed is stored as typed. Disabled
 * for every other protocol.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/base/shared_enums.h"

namespace app {

class RloginSettings : public SettingsPage {
    Q_OBJECT

public:
    RloginSettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                   QWidget *parent = nullptr);
};

} // namespace app
