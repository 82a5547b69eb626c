/*
 * ForwardingSettings: the "Connection/SSH/Tunnels" page: the connection record's forwarding
 * rules (kit/port_forwarding.h) as summary lines, and an editor for one rule with Add, Update
 * (the selected rule) and Remove. A changed list is stored only when the rule and then the
 * whole connection record pass their checks; otherwise the refusal shows in the error line and
 * the draft stays as it was. The editor's rule, the selection and the error line are the
 * page's own and start empty. Disabled for every protocol but SSH.
 */
#pragma once

#include "app/settings/binding.h"
#include "app/settings/settings_page.h"

#include "kit/records/connection_options.h"
#include "kit/records/port_forwarding.h"
#include "kit/base/shared_enums.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace app {

class ForwardingSettings : public SettingsPage {
    Q_OBJECT

public:
    ForwardingSettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                       QWidget *parent = nullptr);

    QListWidget *rules() const { return rules_; }
    QLabel *errorLine() const { return error_; }

private:
    void addRuleList();
    void addRuleEditor();
    void showRules();
    std::optional<std::size_t> selectedRule() const;
    // Selecting a rule puts a copy of it in the editor.
    void editSelected();
    void add();
    void update();
    void remove();
    // Stores `rules` when `edited` and then the record holding them pass their checks.
    void store(std::vector<kit::PortForwarding> rules, const kit::PortForwarding &edited);

    Binding<kit::ConnectionOptions> options_;
    Binding<kit::PortForwarding> edited_;
    std::vector<kit::PortForwarding> shown_;
    QListWidget *rules_ = nullptr;
    QPushButton *update_ = nullptr;
    QPushButton *remove_ = nullptr;
    QLabel *error_ = nullptr;
    QWidget *editor_ = nullptr;
    QList<QWidget *> destination_;
};

} // namespace app
