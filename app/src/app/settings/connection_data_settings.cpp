/*
 * The Data page's two groups.
 */
#include "app/settings/connection_data_settings.h"

#include "app/settings/applicable_settings.h"
#include "app/settings/option_text_field.h"

namespace app {

ConnectionDataSettings::ConnectionDataSettings(const Binding<std::string> &username,
                                               const Binding<kit::ConnectionOptions> &options,
                                               kit::ConnectionKind kind, QWidget *parent)
    : SettingsPage(parent)
{
    addLabelledRow(addGroup(QStringLiteral("Login details"), applies(kind, ConnectionSetting::username)),
                   QStringLiteral("Auto-login username"), new OptionTextField(username));
    addLabelledRow(
        addGroup(QStringLiteral("Terminal details"), applies(kind, ConnectionSetting::terminalType)),
        QStringLiteral("Terminal type"),
        new OptionalTextField(options.field(&kit::ConnectionOptions::terminalType)));
    selfProbed(this, "connection-data");
}

} // namespace app
