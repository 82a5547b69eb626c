/*
 * The forwarding page over a real draft: the empty list's line, Add appending a checked rule,
 * refusals shown in the error line with the draft left alone (the rule's own checks, the rule
 * count, a listener used twice, an unrelated bad field of the record), Update and Remove of the
 * selected rule, a port still being typed when Add is pressed, and non-SSH protocols.
 */
#include "app/settings/forwarding_settings.h"

#include "draft_pages.h"
#include "settings_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using app::ForwardingSettings;
using app_test::named;
using app_test::withText;
using kit::PortForwarding;

QStringList lines(const ForwardingSettings &page)
{
    QStringList shown;
    for (int row = 0; row < page.rules()->count(); ++row)
        shown << page.rules()->item(row)->text();
    return shown;
}

PortForwarding localRule(std::int64_t port)
{
    PortForwarding rule;
    rule.sourcePort = port;
    return rule;
}

constexpr char listenerTaken[] = "Use each listening port once per side and address family. "
                                 "Wildcard and loopback bindings can overlap.";

class ForwardingSettingsTest : public app_test::DraftPages {
public:
    ForwardingSettings &shownPage()
    {
        holder = page("Connection/SSH/Tunnels");
        auto *settings = qobject_cast<ForwardingSettings *>(holder.get());
        EXPECT_NE(settings, nullptr);
        return *settings;
    }
    void setPort(const char *name, const QString &text)
    {
        QLineEdit *field = named<QLineEdit>(holder.get(), QString::fromUtf8(name));
        ASSERT_NE(field, nullptr) << name;
        field->setText(text);
        emit field->editingFinished();
    }
    void press(const char *text) { withText<QPushButton>(holder.get(), QString::fromUtf8(text))->click(); }
    void select(ForwardingSettings &settings, int row) { settings.rules()->item(row)->setSelected(true); }

    std::unique_ptr<QWidget> holder;
};

TEST_F(ForwardingSettingsTest, AValidRuleIsAppendedAndListedByItsSummary)
{
    ForwardingSettings &settings = shownPage();
    EXPECT_EQ(lines(settings), QStringList{"No port forwardings configured."});
    EXPECT_TRUE(settings.rules()->item(0)->flags() == Qt::NoItemFlags);
    EXPECT_FALSE(withText<QPushButton>(&settings, "Update")->isEnabled());
    EXPECT_FALSE(withText<QPushButton>(&settings, "Remove")->isEnabled());
    EXPECT_TRUE(settings.errorLine()->text().isEmpty());

    press("Add");
    ASSERT_EQ(options().forwardings.size(), 1u);
    const PortForwarding first = options().forwardings[0];
    EXPECT_EQ(first.sourcePort, 8080);
    EXPECT_EQ(first.destinationHost, "localhost");

    ASSERT_TRUE(app_test::choose(named<QComboBox>(&settings, "Kind"), "Dynamic SOCKS"));
    EXPECT_FALSE(named<QLineEdit>(&settings, "Destination host")->isEnabled());
    setPort("Source port", "1080");
    press("Add");
    const std::vector<PortForwarding> rules = options().forwardings;
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], first);
    EXPECT_EQ(rules[1].kind, kit::ForwardingKind::dynamic);
    EXPECT_EQ(rules[1].sourcePort, 1080);
    EXPECT_NE(rules[1].id, first.id);
    EXPECT_EQ(lines(settings), (QStringList{QString::fromStdString(rules[0].summary()),
                                            QString::fromStdString(rules[1].summary())}));
    EXPECT_TRUE(settings.errorLine()->text().isEmpty());
}

TEST_F(ForwardingSettingsTest, ARefusedRuleShowsTheSentenceAndLeavesTheDraftAlone)
{
    struct Case {
        const char *name;
        std::function<void(kit::ConnectionOptions &)> before;
        std::function<void(ForwardingSettingsTest &)> edit;
        const char *sentence;
    };
    const Case cases[] = {
        {"source port 0", nullptr, [](ForwardingSettingsTest &t) { t.setPort("Source port", "0"); },
         "Choose a forwarding source port from 1 to 65535."},
        {"source port 65536", nullptr, [](ForwardingSettingsTest &t) { t.setPort("Source port", "65536"); },
         "Choose a forwarding source port from 1 to 65535."},
        {"destination port 0", nullptr, [](ForwardingSettingsTest &t) { t.setPort("Destination port", "0"); },
         "Choose a forwarding destination port from 1 to 65535."},
        {"33rd rule",
         [](kit::ConnectionOptions &o) {
             for (int i = 0; i < 32; ++i)
                 o.forwardings.push_back(localRule(1000 + i));
         },
         [](ForwardingSettingsTest &t) { t.setPort("Source port", "2000"); },
         "Use at most 32 SSH port forwardings per session."},
        {"listener taken", [](kit::ConnectionOptions &o) { o.forwardings.push_back(localRule(8080)); },
         nullptr, listenerTaken},
        {"unrelated field", [](kit::ConnectionOptions &o) { o.terminalType = "bad type"; }, nullptr,
         "Use a terminal type of 1–64 letters, numbers, +, -, . or _, or leave blank for backend "
         "defaults."},
    };
    for (const Case &c : cases) {
        updateOptions([&](kit::ConnectionOptions &o) {
            o = kit::ConnectionOptions();
            if (c.before)
                c.before(o);
        });
        const kit::ConnectionProfile before = model->draft();
        ForwardingSettings &settings = shownPage();
        if (c.edit)
            c.edit(*this);
        press("Add");
        EXPECT_EQ(settings.errorLine()->text().toStdString(), c.sentence) << c.name;
        EXPECT_EQ(model->draft(), before) << c.name;
    }
}

TEST_F(ForwardingSettingsTest, UpdateReplacesTheSelectedRuleAndRemoveDropsIt)
{
    updateOptions([](kit::ConnectionOptions &o) { o.forwardings = {localRule(8001), localRule(8002)}; });
    const std::vector<PortForwarding> original = options().forwardings;
    ForwardingSettings &settings = shownPage();
    select(settings, 1);
    EXPECT_EQ(named<QLineEdit>(&settings, "Source port")->text(), "8002");
    ASSERT_TRUE(withText<QPushButton>(&settings, "Update")->isEnabled());

    setPort("Source port", "8001"); // taken by the other rule
    press("Update");
    EXPECT_EQ(settings.errorLine()->text(), listenerTaken);
    EXPECT_EQ(options().forwardings, original);

    setPort("Source port", "9002");
    QLineEdit *host = named<QLineEdit>(&settings, "Destination host");
    host->selectAll();
    QTest::keyClicks(host, "db.lan");
    press("Update");
    EXPECT_TRUE(settings.errorLine()->text().isEmpty());
    std::vector<PortForwarding> rules = options().forwardings;
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0], original[0]);
    EXPECT_EQ(rules[1].id, original[1].id);
    EXPECT_EQ(rules[1].sourcePort, 9002);
    EXPECT_EQ(rules[1].destinationHost, "db.lan");
    EXPECT_EQ(settings.rules()->item(1)->text(), QString::fromStdString(rules[1].summary()));
    EXPECT_TRUE(settings.rules()->item(1)->isSelected());

    select(settings, 0);
    press("Remove");
    rules = options().forwardings;
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].id, original[1].id);
    EXPECT_TRUE(settings.rules()->selectedItems().isEmpty());
    EXPECT_FALSE(withText<QPushButton>(&settings, "Remove")->isEnabled());

    select(settings, 0);
    press("Remove");
    EXPECT_TRUE(options().forwardings.empty());
    EXPECT_EQ(lines(settings), QStringList{"No port forwardings configured."});
}

TEST_F(ForwardingSettingsTest, AddTakesThePortStillBeingTyped)
{
    std::unique_ptr<app::ContentView> view = activeWindow("Connection/SSH/Tunnels");
    QLineEdit *port = named<QLineEdit>(view->panelArea(), "Source port");
    ASSERT_NE(port, nullptr);
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, "2222");
    withText<QPushButton>(view->panelArea(), "Add")->click(); // a click that takes no focus
    ASSERT_EQ(options().forwardings.size(), 1u);
    EXPECT_EQ(options().forwardings[0].sourcePort, 2222);
}

TEST_F(ForwardingSettingsTest, OnlySSHEnablesThePage)
{
    using K = kit::ConnectionKind;
    for (K kind : {K::ssh, K::raw, K::telnet, K::rlogin, K::serial}) {
        selectKind(kind);
        ForwardingSettings &settings = shownPage();
        for (QWidget *control : {static_cast<QWidget *>(settings.rules()),
                                 static_cast<QWidget *>(named<QComboBox>(&settings, "Kind")),
                                 static_cast<QWidget *>(named<QLineEdit>(&settings, "Source port")),
                                 static_cast<QWidget *>(withText<QPushButton>(&settings, "Add"))}) {
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->isEnabled(), kind == K::ssh) << kit::rawValue(kind);
        }
    }
}

} // namespace
