/*
 * The proxy page over a real draft: the first change creates the proxy record with the other
 * fields at their defaults (and a change back to nothing stores nothing), the jump host's
 * controls follow the method, Browse calls the page's chooser, and serial lines disable it.
 */
#include "app/settings/proxy_settings.h"

#include "draft_pages.h"
#include "settings_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using app_test::named;
using app_test::withText;
using kit::ProxyMethod;
using kit::ProxyOptions;

using ProxySettingsTest = app_test::DraftPages;

TEST_F(ProxySettingsTest, TheFirstChangeCreatesTheRecordWithTheOtherFieldsAtTheirDefaults)
{
    struct Case {
        const char *name;
        std::function<void(QWidget *)> edit;
        std::function<void(ProxyOptions &)> expected;
    };
    const Case cases[] = {
        {"method", [](QWidget *p) { app_test::choose(named<QComboBox>(p, "Proxy type"), "SOCKS5"); },
         [](ProxyOptions &o) { o.method = ProxyMethod::socks5; }},
        {"host", [](QWidget *p) { QTest::keyClicks(named<QLineEdit>(p, "Proxy host"), "proxy.lan"); },
         [](ProxyOptions &o) { o.host = "proxy.lan"; }},
        {"port",
         [](QWidget *p) {
             QLineEdit *port = named<QLineEdit>(p, "Port");
             port->setText("3128");
             emit port->editingFinished();
         },
         [](ProxyOptions &o) { o.port = 3128; }},
        {"remote DNS", [](QWidget *p) { withText<QCheckBox>(p, "Resolve host names at the proxy")->click(); },
         [](ProxyOptions &o) { o.remoteDNS = false; }},
        {"exclusions", [](QWidget *p) { QTest::keyClicks(named<QLineEdit>(p, "Exclude hosts"), "*.lan"); },
         [](ProxyOptions &o) { o.excludeHosts = "*.lan"; }},
    };
    for (const Case &c : cases) {
        updateOptions([](kit::ConnectionOptions &o) { o.proxy.reset(); });
        std::unique_ptr<QWidget> shown = page("Connection/Proxy");
        ASSERT_FALSE(options().proxy.has_value()) << c.name;
        c.edit(shown.get());
        ProxyOptions expected;
        c.expected(expected);
        EXPECT_EQ(options().proxy, expected) << c.name;
    }
}

TEST_F(ProxySettingsTest, LeavingAFieldUnchangedStoresNothing)
{
    std::unique_ptr<QWidget> shown = page("Connection/Proxy");
    QLineEdit *port = named<QLineEdit>(shown.get(), "Port");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->text(), "8080");
    emit port->editingFinished(); // tabbing through the default port
    EXPECT_FALSE(model->draft().connection.has_value());
}

TEST_F(ProxySettingsTest, TheJumpHostControlsFollowTheMethod)
{
    int browsed = 0;
    app::ProxySettings settings(app::PanelContext::of(*model).connectionOptions, kit::ConnectionKind::ssh,
                                [&] { ++browsed; });
    settings.followDraft(&model->configuration());
    auto *method = named<QComboBox>(&settings, "Proxy type");
    auto *user = named<QLineEdit>(&settings, "Jump host user name");
    auto *key = named<QLineEdit>(&settings, "Jump host private key");
    auto *browse = withText<QPushButton>(&settings, "Browse for jump host private key");
    ASSERT_TRUE(method && user && key && browse);
    QStringList methods;
    for (int i = 0; i < method->count(); ++i)
        methods << method->itemText(i);
    EXPECT_EQ(methods,
              (QStringList{"Backend default", "None", "HTTP CONNECT", "SOCKS4", "SOCKS5", "SSH jump host"}));

    const auto jumpEnabled = [&] { return user->isEnabled() && key->isEnabled() && browse->isEnabled(); };
    const auto jumpDisabled = [&] { return !user->isEnabled() && !key->isEnabled() && !browse->isEnabled(); };
    EXPECT_TRUE(jumpDisabled());
    ASSERT_TRUE(app_test::choose(method, "SSH jump host"));
    EXPECT_TRUE(jumpEnabled());
    browse->click();
    EXPECT_EQ(browsed, 1);
    QTest::keyClicks(user, "hop");
    QTest::keyClicks(key, "/keys/hop.qkf");
    const std::optional<ProxyOptions> proxy = options().proxy;
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->method, ProxyMethod::sshJump);
    EXPECT_EQ(proxy->jumpUsername, "hop");
    EXPECT_EQ(proxy->jumpPrivateKeyPath, "/keys/hop.qkf");

    // A method changed elsewhere shows in place.
    updateOptions([](kit::ConnectionOptions &o) { o.proxy->method = ProxyMethod::http; });
    EXPECT_EQ(method->currentText(), "HTTP CONNECT");
    EXPECT_TRUE(jumpDisabled());
}

TEST_F(ProxySettingsTest, OnlySerialLinesDisableThePage)
{
    using K = kit::ConnectionKind;
    for (K kind : {K::ssh, K::raw, K::telnet, K::rlogin, K::serial}) {
        selectKind(kind);
        std::unique_ptr<QWidget> shown = page("Connection/Proxy");
        for (const char *name : {"Proxy type", "Proxy host", "Port", "Exclude hosts"}) {
            QWidget *control = named<QWidget>(shown.get(), name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->isEnabled(), kind != K::serial) << name << " " << kit::rawValue(kind);
        }
    }
}

} // namespace
