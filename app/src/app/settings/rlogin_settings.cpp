/*
 * The Rlogin page: the local user name with its backend-default box, and the terminal speed.
 */
#include "app/settings/rlogin_settings.h"

#include "app/settings/applicable_settings.h"
#include "app/settings/option_check_box.h"
#include "app/settings/option_text_field.h"

namespace app {

RloginSettings::RloginSettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                               QWidget *parent)
    : SettingsPage(parent)
{
    using Options = kit::ConnectionOptions;
    const Binding<std::optional<std::string>> username = options.field(&Options::rloginLocalUsername);

    auto *name = new OptionTextField(username.lens<std::string>(
        [](const std::optional<std::string> &stored) { return stored.value_or(""); },
        [](std::optional<std::string> &stored, const std::string &typed) { stored = typed; }));
    // Unticking stores what the field shows, "" included.
    auto *backendName = new OptionCheckBox(
        QStringLiteral("Use backend local username"),
        username.lens<bool>([](const std::optional<std::string> &stored) { return !stored; },
                            [name](std::optional<std::string> &stored, bool useBackend) {
                                stored =
                                    useBackend ? std::nullopt : std::optional(name->text().toStdString());
                            }));
    auto *speed = new OptionalTextField(options.field(&Options::rloginTerminalSpeed));

    QFormLayout *rlogin = addGroup(QStringLiteral("Rlogin"), applies(kind, ConnectionSetting::rlogin));
    rlogin->addRow(backendName);
    addLabelledRow(rlogin, QStringLiteral("Local username"), name);
    addLabelledRow(rlogin, QStringLiteral("Advertised terminal speed"), speed);
    selfProbed(rlogin->parentWidget(), "rlogin-options");

    const auto enableName = [name, backendName] { name->setEnabled(!backendName->isChecked()); };
    enableName();
    connect(backendName, &QCheckBox::toggled, name, enableName);
    connect(this, &SettingsPage::refreshed, name, enableName);
}

} // namespace app
