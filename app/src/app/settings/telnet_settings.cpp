/*
 * The Telnet page's pickers.
 */
#include "app/settings/telnet_settings.h"

#include "app/settings/applicable_settings.h"
#include "app/settings/choice_picker.h"

namespace app {

TelnetSettings::TelnetSettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                               QWidget *parent)
    : SettingsPage(parent)
{
    using Options = kit::ConnectionOptions;
    QFormLayout *telnet = addGroup(QStringLiteral("Telnet"), applies(kind, ConnectionSetting::telnet));
    addLabelledRow(telnet, QStringLiteral("RFC 1408 encoding"),
                   new TriStatePicker(options.field(&Options::telnetRFCEnvironment)));
    addLabelledRow(telnet, QStringLiteral("Passive negotiation"),
                   new TriStatePicker(options.field(&Options::telnetPassive)));
    selfProbed(telnet->parentWidget(), "telnet-options");
}

} // namespace app
