/*
 * Following the desktop's light or dark preference: a private session bus (its own dbus-daemon,
 * started and stopped by the test) with a fake portal on it that answers Read and sends
 * SettingChanged; the application's appearance follows it at start and on each change, and a
 * missing bus or portal leaves the look light with nothing said.
 */
#include "app/appearance/desktop_appearance.h"

#include "../qt_application.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using app::Appearance;
using namespace std::chrono_literals;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// A bus daemon of the test's own, with no services to start: only what a test registers answers.
class PrivateBus {
public:
    PrivateBus()
    {
        const std::string config = folder_.filePath(QStringLiteral("bus.conf")).toStdString();
        std::ofstream(config)
            << "<busconfig><type>session</type><listen>unix:dir=" << folder_.path().toStdString()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>";
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                       QStringLiteral("--config-file=") + QString::fromStdString(config)});
        if (daemon_.waitForStarted(10000) && daemon_.waitForReadyRead(10000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // Each connection is closed while this still holds it: Qt's dispatch thread may otherwise free
    // one whose last reference goes before it is closed, which libdbus answers with an abort.
    ~PrivateBus()
    {
        for (const QDBusConnection &connection : connections_)
            QDBusConnection::disconnectFromBus(connection.name());
        connections_.clear();
        daemon_.kill();
        daemon_.waitForFinished(10000);
    }

    const QString &address() const { return address_; }
    // A connection of its own to this bus, or the one of that name made before.
    QDBusConnection connect(const QString &name)
    {
        connections_.push_back(QDBusConnection::connectToBus(address_, name));
        return connections_.back();
    }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    std::vector<QDBusConnection> connections_;
};

// The portal's settings object: Read answers the colour scheme as the portal does (a variant in a
// variant), and a new scheme goes out as SettingChanged.
class FakePortal : public QDBusVirtualObject {
public:
    FakePortal(QDBusConnection bus, unsigned scheme) : bus_(std::move(bus)), scheme_(scheme)
    {
        bus_.registerVirtualObject(portalPath, this);
        bus_.registerService(portalService);
    }

    void change(const QString &group, const QString &key, unsigned scheme)
    {
        scheme_ = scheme;
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(scheme));
        bus_.send(signal);
    }
    void change(unsigned scheme)
    {
        change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), scheme);
    }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != settingsInterface || message.member() != QStringLiteral("Read"))
            return false;
        const QVariant inner = QVariant::fromValue(QDBusVariant(scheme_));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }

private:
    QDBusConnection bus_;
    unsigned scheme_;
};

// Every message Qt gives while a scope lasts.
class MessagesSaid {
public:
    MessagesSaid() { previous_ = qInstallMessageHandler(&MessagesSaid::record); }
    ~MessagesSaid() { qInstallMessageHandler(previous_); }
    static std::vector<std::string> &said()
    {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        said().push_back(text.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

// Every message the bus has for `bus` before now is delivered: a call that goes round the daemon
// comes back after the answers to what was sent before it.
void roundTrip(const QDBusConnection &bus)
{
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                            QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    app_test::drainEventQueue();
}

class DesktopAppearanceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override
    {
        saved = QApplication::palette();
        app::setApplicationAppearance(Appearance::light);
    }
    void TearDown() override
    {
        app::setApplicationAppearance(Appearance::light);
        QApplication::setPalette(saved);
    }

    static bool looks(Appearance appearance)
    {
        return app::applicationAppearance() == appearance &&
               QApplication::palette().color(QPalette::Window) ==
                   app::appearancePalette(appearance).color(QPalette::Window);
    }

    QPalette saved;
};

TEST_F(DesktopAppearanceTest, TheApplicationFollowsThePortalAtStartAndOnEachChange)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon gave no address";
    FakePortal portal(bus.connect(QStringLiteral("portal")), 1);
    std::vector<Appearance> applied;
    const app::DesktopAppearance desktop(bus.connect(QStringLiteral("application")),
                                         [&applied](Appearance appearance) {
                                             applied.push_back(appearance);
                                             app::setApplicationAppearance(appearance);
                                         });
    EXPECT_TRUE(app_test::waitUntil([] { return looks(Appearance::dark); }, 10s)) << "dark at start";

    const struct {
        unsigned scheme;
        Appearance appearance;
    } changes[] = {
        {2, Appearance::light}, {1, Appearance::dark}, {0, Appearance::light}, {1, Appearance::dark}};
    for (const auto &c : changes) {
        portal.change(c.scheme);
        EXPECT_TRUE(app_test::waitUntil([&] { return looks(c.appearance); }, 10s)) << c.scheme;
    }
    // Other settings changing leave the look alone; the portal's signals arrive in order, so the
    // last change comes after them.
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 2);
    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 2);
    portal.change(2);
    EXPECT_TRUE(app_test::waitUntil([&] { return applied.size() == 6; }, 10s));
    app_test::drainEventQueue();
    const std::vector<Appearance> expected{Appearance::dark,  Appearance::light, Appearance::dark,
                                           Appearance::light, Appearance::dark,  Appearance::light};
    EXPECT_EQ(applied, expected);
    EXPECT_TRUE(looks(Appearance::light));
}

TEST_F(DesktopAppearanceTest, NoBusOrNoPortalLeavesTheLookLightWithNothingSaid)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon gave no address";
    std::vector<Appearance> applied;
    const auto record = [&applied](Appearance appearance) { applied.push_back(appearance); };
    MessagesSaid messages;
    {
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        const app::DesktopAppearance noBus(none, record);
        app_test::drainEventQueue();
        QDBusConnection::disconnectFromBus(none.name());
    }
    {
        const QDBusConnection application = bus.connect(QStringLiteral("application"));
        const app::DesktopAppearance noPortal(application, record);
        roundTrip(application);
    }
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(looks(Appearance::light));
    EXPECT_TRUE(MessagesSaid::said().empty()) << MessagesSaid::said().front();
}

TEST(DesktopColourScheme, OnlyOnePrefersDark)
{
    using app::DesktopAppearance;
    EXPECT_EQ(DesktopAppearance::fromColourScheme(1u), Appearance::dark);
    EXPECT_EQ(DesktopAppearance::fromColourScheme(QVariant::fromValue(QDBusVariant(1u))), Appearance::dark);
    for (const QVariant &other : {QVariant(0u), QVariant(2u), QVariant(7u), QVariant(QStringLiteral("dark")),
                                  QVariant(QStringLiteral("1")), QVariant()})
        EXPECT_EQ(DesktopAppearance::fromColourScheme(other), Appearance::light)
            << other.toString().toStdString();
}

} // namespace
