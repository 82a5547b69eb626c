/*
 * The key-exchange page's two groups and their layout probes.
 */
#include "app/settings/rekey_settings.h"

#include "app/settings/applicable_settings.h"
#include "app/settings/option_text_field.h"
#include "app/settings/order_list_editor.h"

namespace app {

RekeySettings::RekeySettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                             QWidget *parent)
    : SettingsPage(parent)
{
    using Options = kit::ConnectionOptions;
    const bool ssh = applies(kind, ConnectionSetting::ssh);

    QFormLayout *order = addGroup(QStringLiteral("Key-exchange algorithm order"), ssh);
    order->addRow(new OrderListEditor(kit::SSHKexOrder, options.field(&Options::sshKexOrder)));
    selfProbed(order->parentWidget(), "kex-options");

    // Stored on every edit, so Return judges the text the field shows.
    QFormLayout *limits = addGroup(QStringLiteral("Repeat key exchange"), ssh);
    addLabelledRow(limits, QStringLiteral("Max minutes before rekey"),
                   new OptionalTextField(options.field(&Options::sshRekeyMinutes)));
    addLabelledRow(limits, QStringLiteral("Max data before rekey"),
                   new OptionalTextField(options.field(&Options::sshRekeyData)));
    selfProbed(limits->parentWidget(), "rekey-options");
}

} // namespace app
