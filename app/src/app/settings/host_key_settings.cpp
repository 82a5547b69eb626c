/*
 * The host-key page's groups and their layout probes.
 */
#include "app/settings/host_key_settings.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/settings/applicable_settings.h"
#include "app/settings/choice_picker.h"
#include "app/settings/option_text_field.h"
#include "app/settings/order_list_editor.h"

#include <QVBoxLayout>

namespace app {

namespace {

using Options = kit::ConnectionOptions;

} // namespace

HostKeyOrderSettings::HostKeyOrderSettings(const Binding<Options> &options, kit::ConnectionKind kind,
                                           QWidget *parent)
    : QGroupBox(QStringLiteral("Host-key algorithm order"), parent)
{
    setEnabled(applies(kind, ConnectionSetting::ssh));
    (new QVBoxLayout(this))
        ->addWidget(new OrderListEditor(kit::SSHHostKeyOrder, options.field(&Options::sshHostKeyOrder)));
    selfProbed(this, "host-key-order");
}

HostKeySettings::HostKeySettings(const Binding<Options> &options, kit::ConnectionKind kind, QWidget *parent)
    : SettingsPage(parent)
{
    const bool ssh = applies(kind, ConnectionSetting::ssh);

    QFormLayout *policy = addGroup(QStringLiteral("Host-key policy"), ssh);
    addLabelledRow(policy, QStringLiteral("Prefer known host keys"),
                   new TriStatePicker(options.field(&Options::sshPreferKnownHostKeys)));
    gridArea(policy->parentWidget(), "host-key-policy");
    gridProbe(policy->parentWidget(), "prefer-known-host-keys", "host-key-policy");

    QFormLayout *pins = addGroup(QStringLiteral("Expected host keys"), ssh);
    auto *fingerprints = new OptionalTextArea(options.field(&Options::hostKeyPinsText));
    fingerprints->setAccessibleName(QStringLiteral("Expected host-key fingerprints"));
    fingerprints->setToolTip(QStringLiteral("One fingerprint per line."));
    fingerprints->setMaximumHeight(fingerprints->fontMetrics().lineSpacing() * 5);
    pins->addRow(fingerprints);
    selfProbed(pins->parentWidget(), "host-key-pins");

    column()->addWidget(new HostKeyOrderSettings(options, kind));
}

} // namespace app
