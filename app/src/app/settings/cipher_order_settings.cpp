/*
 * The cipher page's two groups and their layout probes.
 */
#include "app/settings/cipher_order_settings.h"

#include "app/settings/applicable_settings.h"
#include "app/settings/choice_picker.h"
#include "app/settings/order_list_editor.h"

namespace app {

CipherOrderSettings::CipherOrderSettings(const Binding<kit::ConnectionOptions> &options,
                                         kit::ConnectionKind kind, QWidget *parent)
    : SettingsPage(parent)
{
    using Options = kit::ConnectionOptions;
    const bool ssh = applies(kind, ConnectionSetting::ssh);

    QFormLayout *order = addGroup(QStringLiteral("Encryption cipher order"), ssh);
    order->addRow(new OrderListEditor(kit::SSHCipherOrder, options.field(&Options::sshCipherOrder)));
    selfProbed(order->parentWidget(), "cipher-order");

    QFormLayout *des = addGroup(QStringLiteral("Single DES"), ssh);
    addLabelledRow(des, QStringLiteral("Single-DES in SSH-2"),
                   new TriStatePicker(options.field(&Options::ssh2DES)));
    selfProbed(des->parentWidget(), "ssh2-des-policy");
}

} // namespace app
