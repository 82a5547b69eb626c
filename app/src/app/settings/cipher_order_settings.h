/*
 * CipherOrderSettings: the "Connection/SSH/Cipher" page: the cipher preference order
 * (order_list_editor.h) and the single-DES switch, disabled for every protocol but SSH.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/base/shared_enums.h"

namespace app {

class CipherOrderSettings : public SettingsPage {
    Q_OBJECT

public:
    CipherOrderSettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                        QWidget *parent = nullptr);
};

} // namespace app
