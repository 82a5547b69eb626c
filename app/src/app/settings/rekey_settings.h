/*
 * RekeySettings: the "Connection/SSH/Kex" page: the key-exchange preference order
 * (order_list_editor.h) and the two repeat-key-exchange limits, minutes first, each stored as
 * typed on every edit and absent while empty (validation judges the text). No other text field
 * comes before the limits. Disabled for every protocol but SSH.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/base/shared_enums.h"

namespace app {

class RekeySettings : public SettingsPage {
    Q_OBJECT

public:
    RekeySettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                  QWidget *parent = nullptr);
};

} // namespace app
