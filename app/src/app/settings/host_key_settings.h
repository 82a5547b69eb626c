/*
 * HostKeySettings: the "Connection/SSH/Host keys" page: whether known host keys are preferred,
 * the expected fingerprints (one per line, none stored while the field is empty) and
 * HostKeyOrderSettings, the host-key algorithm order on the same record (order_list_editor.h).
 * Disabled for every protocol but SSH.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/base/shared_enums.h"

#include <QGroupBox>

namespace app {

class HostKeyOrderSettings : public QGroupBox {
    Q_OBJECT

public:
    HostKeyOrderSettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                         QWidget *parent = nullptr);
};

class HostKeySettings : public SettingsPage {
    Q_OBJECT

public:
    HostKeySettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                    QWidget *parent = nullptr);
};

} // namespace app
