/*
 * The connection settings pages over a real model and its draft: every category shown with a
 * draft without records leaves it so, which controls each protocol enables, the keepalive field
 * first and committed before Return opens, the terminal type stored per keystroke, the Rlogin
 * user name's three states, and the pickers' stored values.
 */
#include "app/config/configuration_node.h"
#include "app/config/content_view.h"
#include "app/layout/grid_probes.h"
#include "app/config/panel_dispatch.h"
#include "app/settings/connection_data_settings.h"
#include "app/settings/connection_settings.h"
#include "app/settings/rlogin_settings.h"
#include "app/settings/telnet_settings.h"

#include "../model/model_environment.h"
#include "../qt_application.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QTest>

#include <memory>
#include <set>

namespace {

using app_test::named;
using kit::ConnectionKind;
using namespace std::chrono_literals;

constexpr ConnectionKind allKinds[] = {ConnectionKind::ssh, ConnectionKind::serial, ConnectionKind::raw,
                                       ConnectionKind::telnet, ConnectionKind::rlogin};

class ConnectionPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        model = environment.makeModel();
    }

    void selectKind(ConnectionKind kind)
    {
        model->updateDraft([kind](kit::ConnectionProfile &d) { d.selectProtocol(kind); });
    }
    // The page of `category` as the configuration window builds it.
    std::unique_ptr<QWidget> page(const std::string &category)
    {
        model->setCategory(category);
        return std::unique_ptr<QWidget>(app::buildPanel(app::PanelContext::of(*model)));
    }
    kit::ConnectionOptions options() const { return model->draft().connectionOptions(); }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
};

TEST_F(ConnectionPagesTest, ShowingAnyPageLeavesADraftWithoutRecordsSo)
{
    for (ConnectionKind kind : allKinds) {
        selectKind(kind);
        ASSERT_FALSE(model->draft().terminal || model->draft().connection || model->draft().logging);
        const kit::ConnectionProfile before = model->draft();
        for (const std::string &category : app::ConfigurationNode::paths()) {
            std::unique_ptr<QWidget> shown = page(category);
            shown->show();
            QCoreApplication::processEvents();
            for (auto *settings : shown->findChildren<app::SettingsPage *>())
                settings->refresh();
            if (auto *settings = qobject_cast<app::SettingsPage *>(shown.get()))
                settings->refresh();
            const kit::ConnectionProfile &draft = model->draft();
            EXPECT_FALSE(draft.terminal.has_value()) << category;
            EXPECT_FALSE(draft.connection.has_value()) << category;
            EXPECT_FALSE(draft.logging.has_value()) << category;
            EXPECT_EQ(draft, before) << category;
        }
    }
}

TEST_F(ConnectionPagesTest, ControlsThatDoNotApplyAreShownDisabled)
{
    struct Control {
        const char *category;
        const char *name;
        std::set<ConnectionKind> enabledFor;
    };
    using K = ConnectionKind;
    const std::set<K> network{K::ssh, K::raw, K::telnet, K::rlogin};
    const Control controls[] = {
        {"Connection", "Seconds between keepalives", {K::ssh, K::telnet}},
        {"Connection", "TCP no-delay", network},
        {"Connection", "TCP keepalives", network},
        {"Connection", "Address family", network},
        {"Connection/SSH", "Compression", {K::ssh}},
        {"Connection/SSH", "Remote command", {K::ssh}},
        {"Connection/SSH/Auth", "Agent forwarding", {K::ssh}},
        {"Connection/SSH/TTY", "Allocate a pseudo-terminal", {K::ssh}},
        {"Connection/Data", "Auto-login username", network},
        {"Connection/Data", "Terminal type", {K::ssh, K::telnet, K::rlogin}},
        {"Connection/Telnet", "Passive negotiation", {K::telnet}},
        {"Connection/Rlogin", "Advertised terminal speed", {K::rlogin}},
        {"Connection/Rlogin", "Use backend local username", {K::rlogin}},
    };
    for (ConnectionKind kind : allKinds) {
        selectKind(kind);
        for (const auto &c : controls) {
            std::unique_ptr<QWidget> shown = page(c.category);
            QWidget *control = named<QWidget>(shown.get(), QString::fromUtf8(c.name));
            if (!control) // check boxes are named by their text
                for (auto *box : shown->findChildren<QCheckBox *>())
                    if (box->text() == QString::fromUtf8(c.name))
                        control = box;
            ASSERT_NE(control, nullptr) << c.name;
            EXPECT_TRUE(control->isVisibleTo(shown.get())) << c.name;
            EXPECT_EQ(control->isEnabled(), c.enabledFor.count(kind) > 0)
                << c.name << " for " << kit::rawValue(kind);
        }
    }
}

TEST_F(ConnectionPagesTest, KeepaliveIsTheFirstFieldAndCommitsWhenEditingEnds)
{
    std::unique_ptr<QWidget> shown = page("Connection");
    QLineEdit *first = app_test::firstEditableField(shown.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->accessibleName(), "Seconds between keepalives");
    EXPECT_EQ(first->placeholderText(), "Backend default");

    first->setText(QStringLiteral("0"));
    EXPECT_FALSE(model->draft().connection.has_value()); // not before editing ends
    emit first->editingFinished();
    EXPECT_EQ(options().keepaliveSeconds, 0);
    first->setText(QString());
    emit first->editingFinished();
    EXPECT_EQ(options().keepaliveSeconds, std::nullopt);
    first->setText(QStringLiteral("x"));
    emit first->editingFinished();
    EXPECT_EQ(options().keepaliveSeconds, std::nullopt);
    EXPECT_EQ(first->text(), "");
}

TEST_F(ConnectionPagesTest, ReturnOpensWithTheNumberStillBeingTyped)
{
    model->setCategory("Connection");
    app::ContentView view(*model);
    std::vector<std::optional<std::int64_t>> seenByOpen;
    QObject::connect(&view, &app::ContentView::openRequested, &view,
                     [&] { seenByOpen.push_back(options().keepaliveSeconds); });
    view.show();
    view.activateWindow();
    ASSERT_TRUE(app_test::waitUntil([&] { return view.isActiveWindow(); }, 2s));

    QLineEdit *keepalive = named<QLineEdit>(view.panelArea(), "Seconds between keepalives");
    ASSERT_NE(keepalive, nullptr);
    keepalive->setFocus();
    QTest::keyClicks(keepalive, QStringLiteral("25"));
    QTest::keyClick(keepalive, Qt::Key_Return);
    EXPECT_EQ(seenByOpen, std::vector<std::optional<std::int64_t>>{25});
}

TEST_F(ConnectionPagesTest, TerminalTypeIsStoredOnEveryKeystroke)
{
    std::unique_ptr<QWidget> shown = page("Connection/Data");
    auto *type = named<QLineEdit>(shown.get(), "Terminal type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->placeholderText(), "Backend default");
    // The user name comes first on the page.
    EXPECT_EQ(app_test::firstEditableField(shown.get())->accessibleName(), "Auto-login username");

    std::vector<std::optional<std::string>> stored;
    QObject::connect(&model->configuration(), &app::ConfigurationState::draftChanged, model.get(),
                     [&] { stored.push_back(options().terminalType); });
    QTest::keyClicks(type, QStringLiteral("vt1"));
    EXPECT_EQ(stored, (std::vector<std::optional<std::string>>{"v", "vt", "vt1"}));
    type->selectAll();
    QTest::keyClick(type, Qt::Key_Backspace);
    EXPECT_EQ(options().terminalType, std::nullopt);
    QTest::keyClicks(type, QStringLiteral("bad type")); // unchecked: validation refuses it later
    EXPECT_EQ(options().terminalType, "bad type");

    QTest::keyClicks(named<QLineEdit>(shown.get(), "Auto-login username"), QStringLiteral("ann"));
    EXPECT_EQ(model->draft().username, "ann");
}

TEST_F(ConnectionPagesTest, RloginUserNameKeepsEmptyApartFromBackendDefault)
{
    selectKind(ConnectionKind::rlogin);
    std::unique_ptr<QWidget> shown = page("Connection/Rlogin");
    QCheckBox *useBackend = nullptr;
    for (auto *box : shown->findChildren<QCheckBox *>())
        if (box->text() == "Use backend local username")
            useBackend = box;
    auto *name = named<QLineEdit>(shown.get(), "Local username");
    ASSERT_TRUE(useBackend && name);
    EXPECT_TRUE(useBackend->isChecked());
    EXPECT_FALSE(name->isEnabled());

    useBackend->click(); // unticked with an empty field: an explicitly empty name
    ASSERT_TRUE(name->isEnabled());
    EXPECT_EQ(options().rloginLocalUsername, "");
    const kit::Json saved = options().toJson();
    EXPECT_EQ(kit::ConnectionOptions::fromJson(saved).rloginLocalUsername, "");

    QTest::keyClicks(name, QStringLiteral("guest"));
    EXPECT_EQ(options().rloginLocalUsername, "guest");
    useBackend->click();
    EXPECT_EQ(options().rloginLocalUsername, std::nullopt);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(kit::ConnectionOptions::fromJson(options().toJson()).rloginLocalUsername, std::nullopt);

    // A name set elsewhere shows up in place.
    model->updateDraft([](kit::ConnectionProfile &d) {
        kit::ConnectionOptions o = d.connectionOptions();
        o.rloginLocalUsername = "";
        d.setConnectionOptions(o);
    });
    EXPECT_FALSE(useBackend->isChecked());
    EXPECT_TRUE(name->isEnabled());

    QTest::keyClicks(named<QLineEdit>(shown.get(), "Advertised terminal speed"), QStringLiteral("38400"));
    EXPECT_EQ(options().rloginTerminalSpeed, "38400");
}

TEST_F(ConnectionPagesTest, PickersStoreTheirChoices)
{
    selectKind(ConnectionKind::telnet);
    std::unique_ptr<QWidget> telnet = page("Connection/Telnet");
    auto *passive = named<QComboBox>(telnet.get(), "Passive negotiation");
    ASSERT_NE(passive, nullptr);
    EXPECT_EQ(passive->currentText(), "Backend default");
    ASSERT_TRUE(app_test::choose(passive, "Disabled"));
    EXPECT_EQ(options().telnetPassive, false);
    ASSERT_TRUE(app_test::choose(passive, "Enabled"));
    EXPECT_EQ(options().telnetPassive, true);
    ASSERT_TRUE(app_test::choose(passive, "Backend default"));
    EXPECT_EQ(options().telnetPassive, std::nullopt);
    ASSERT_TRUE(app_test::choose(named<QComboBox>(telnet.get(), "RFC 1408 encoding"), "Enabled"));
    EXPECT_EQ(options().telnetRFCEnvironment, true);

    selectKind(ConnectionKind::ssh);
    std::unique_ptr<QWidget> ssh = page("Connection/SSH");
    auto *mode = named<QComboBox>(ssh.get(), "Session");
    EXPECT_EQ(mode->currentText(), "Interactive shell"); // what absence behaves as
    ASSERT_TRUE(app_test::choose(mode, "Forwarding only"));
    EXPECT_EQ(options().sshSessionMode, kit::SSHSessionMode::forwardingOnly);

    std::unique_ptr<QWidget> auth = page("Connection/SSH/Auth");
    auto *source = named<QComboBox>(auth.get(), "Agent");
    EXPECT_EQ(source->currentText(), "Environment agent");
    ASSERT_TRUE(app_test::choose(source, "Kestrune agent"));
    EXPECT_EQ(options().agentSource, kit::AgentSource::tidewell);
    ASSERT_TRUE(app_test::choose(named<QComboBox>(auth.get(), "Agent authentication"), "Disabled"));
    EXPECT_EQ(options().agentAuthentication, kit::AgentAuthentication::disabled);

    std::unique_ptr<QWidget> network = page("Connection");
    ASSERT_TRUE(app_test::choose(named<QComboBox>(network.get(), "Address family"), "IPv6"));
    EXPECT_EQ(options().addressFamily, kit::AddressFamily::ipv6);
    EXPECT_EQ(options().sshSessionMode, kit::SSHSessionMode::forwardingOnly); // the rest kept
}

TEST_F(ConnectionPagesTest, PagesRegisterTheirLayoutProbes)
{
    app::GridProbes::forceEnabled(true);
    struct Page {
        const char *category, *name;
        const char *area = nullptr; // when it differs from the probe's name
    };
    const Page pages[] = {
        {"Connection", "connection-options"},
        {"Connection/SSH/TTY", "connection-options"},
        {"Connection/Data", "connection-data"},
        {"Connection/Telnet", "telnet-options"},
        {"Connection/Rlogin", "rlogin-options"},
        {"Connection/Proxy", "proxy-settings"},
        {"Connection/SSH/Tunnels", "forwarding"},
        {"Connection/SSH/Kex", "kex-options"},
        {"Connection/SSH/Kex", "rekey-options"},
        {"Connection/SSH/Cipher", "cipher-order"},
        {"Connection/SSH/Cipher", "ssh2-des-policy"},
        {"Connection/SSH/Host keys", "prefer-known-host-keys", "host-key-policy"},
        {"Connection/SSH/Host keys", "host-key-pins"},
        {"Connection/SSH/Host keys", "host-key-order"},
    };
    for (const auto &[category, probeName, areaName] : pages) {
        const std::string name = areaName ? areaName : probeName;
        const std::string probe = std::string("probe:") + probeName, area = std::string("area:") + name;
        {
            std::unique_ptr<QWidget> shown = page(category);
            shown->resize(400, 300);
            shown->show();
            ASSERT_TRUE(app_test::waitUntil(
                [&] {
                    const auto &p = app::GridProbes::shared().probes();
                    return p.count(probe) && p.count(area);
                },
                2s))
                << category;
            EXPECT_EQ(app::GridProbes::shared().probes().at(probe).area, name);
        }
        EXPECT_EQ(app::GridProbes::shared().probes().count(probe), 0u) << category;
    }
    app::GridProbes::forceEnabled(std::nullopt);
}

} // namespace
