/*
 * The proxy page's groups, the jump-host fields following the method, and the probe.
 */
#include "app/settings/proxy_settings.h"

#include "app/settings/applicable_settings.h"
#include "app/settings/choice_picker.h"
#include "app/settings/option_check_box.h"
#include "app/settings/option_number.h"
#include "app/settings/option_text_field.h"

#include <QPushButton>

namespace app {

Binding<kit::ProxyOptions> proxyRecord(const Binding<kit::ConnectionOptions> &options)
{
    return options.lens<kit::ProxyOptions>(
        [](const kit::ConnectionOptions &o) { return o.proxy.value_or(kit::ProxyOptions()); },
        [](kit::ConnectionOptions &o, const kit::ProxyOptions &proxy) {
            if (o.proxy || proxy != kit::ProxyOptions())
                o.proxy = proxy;
        });
}

ProxySettings::ProxySettings(const Binding<kit::ConnectionOptions> &options, kit::ConnectionKind kind,
                             std::function<void()> browseJumpKey, QWidget *parent)
    : SettingsPage(parent)
{
    using Proxy = kit::ProxyOptions;
    const Binding<Proxy> proxy = proxyRecord(options);
    const bool applicable = applies(kind, ConnectionSetting::proxy);

    QFormLayout *server = addGroup(QStringLiteral("Proxy"), applicable);
    auto *method = new EnumPicker<kit::ProxyMethod>(proxy.field(&Proxy::method));
    addLabelledRow(server, QStringLiteral("Proxy type"), method);
    addLabelledRow(server, QStringLiteral("Proxy host"), new OptionTextField(proxy.field(&Proxy::host)));
    server->addRow(new OptionNumber(QStringLiteral("Port"), proxy.field(&Proxy::port)));
    server->addRow(new OptionCheckBox(QStringLiteral("Resolve host names at the proxy"),
                                      proxy.field(&Proxy::remoteDNS)));
    server->addRow(new OptionCheckBox(QStringLiteral("Proxy connections to this computer too"),
                                      proxy.field(&Proxy::includeLocalhost)));
    addLabelledRow(server, QStringLiteral("Exclude hosts"),
                   new OptionalTextField(proxy.field(&Proxy::excludeHosts)));

    // The chooser stores the key only into an existing proxy record, which the jump-host
    // method implies; so the jump host's controls follow the method.
    QFormLayout *jump = addGroup(QStringLiteral("SSH jump host"), applicable);
    auto *user = new OptionalTextField(proxy.field(&Proxy::jumpUsername));
    auto *key = new OptionalTextField(proxy.field(&Proxy::jumpPrivateKeyPath));
    auto *browse = new QPushButton(QStringLiteral("Browse for jump host private key"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [browseJumpKey = std::move(browseJumpKey)] {
        if (browseJumpKey)
            browseJumpKey();
    });
    addLabelledRow(jump, QStringLiteral("Jump host user name"), user);
    addLabelledRow(jump, QStringLiteral("Jump host private key"), key);
    jump->addRow(browse);

    const auto followMethod = [proxy, user, key, browse] {
        const bool jumping = proxy.get().method == kit::ProxyMethod::sshJump;
        for (QWidget *control :
             {static_cast<QWidget *>(user), static_cast<QWidget *>(key), static_cast<QWidget *>(browse)})
            control->setEnabled(jumping);
    };
    followMethod();
    connect(method, &QComboBox::currentIndexChanged, this, followMethod);
    connect(this, &SettingsPage::refreshed, this, followMethod);

    selfProbed(this, "proxy-settings");
}

} // namespace app
