/*
 * Update checks: which build feed settings turn them on, the feed document and version order,
 * the controller's start-up decision and flag mirroring, and what a check against a feed served
 * here tells the user, whatever the feed does.
 */
#include "app/updates/app_updates.h"

#include "../qt_application.h"
#include "https_feed_server.h"

#include <QApplication>
#include <QMessageBox>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace {

using app::AppUpdates;
using app::FeedUpdater;
using app_test::HttpsFeedServer;

// A version of `length` characters: "1.1.1...", or "11.1..." for an even length.
QString versionOf(qsizetype length)
{
    QString version = length % 2 ? QStringLiteral("1") : QStringLiteral("11");
    while (version.size() < length)
        version += QStringLiteral(".1");
    return version;
}

// The most the kernel holds of a loopback connection: the sender's and the receiver's largest buffers.
qint64 networkBuffers()
{
    const auto largest = [](const char *path) {
        std::ifstream limits(path);
        qint64 least = 0, initial = 0, most = 0;
        limits >> least >> initial >> most;
        return most;
    };
    return largest("/proc/sys/net/ipv4/tcp_rmem") + largest("/proc/sys/net/ipv4/tcp_wmem");
}

// The feed's bound as a figure of its own, so that a change to the updater's constant is seen.
constexpr qint64 feedBytesAccepted = 65'536;

QByteArray feedDocument(const QString &version)
{
    return R"({"version":")" + version.toUtf8() + R"(","url":"https://example.org/get"})";
}

TEST(UpdateFeed, OnlyTextNamingAnHttpsAddressWithAHostIsAFeed)
{
    const struct {
        const char *name;
        QVariant value;
        bool configured;
    } cases[] = {
        {"absent", QVariant(), false},
        {"not text", QVariant(42), false},
        {"a list", QVariant(QStringList{"https://example.org/feed"}), false},
        {"empty text", QVariant(QString()), false},
        {"not a URL", QVariant(QStringLiteral("https://exa mple.org/")), false},
        {"plain http", QVariant(QStringLiteral("http://example.org/feed.json")), false},
        {"no scheme", QVariant(QStringLiteral("example.org/feed.json")), false},
        {"upper-case scheme", QVariant(QStringLiteral("HTTPS://example.org/feed.json")), false},
        {"no host", QVariant(QStringLiteral("https:///feed.json")), false},
        {"https with host", QVariant(QStringLiteral("https://example.org/feed.json")), true},
        {"https with port", QVariant(QStringLiteral("https://127.0.0.1:8443/f")), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::configuredFeed(c.value).has_value(), c.configured) << c.name;
}

TEST(UpdateFeed, DocumentNeedsAVersionAndAnHttpsPage)
{
    const auto good = app::parseFeed(R"({"version":"1.4.2","url":"https://example.org/get"})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->version, "1.4.2");
    EXPECT_EQ(good->page, QUrl("https://example.org/get"));

    for (const char *bad : {
             "",
             "[]",
             "not json",
             R"({"version":"1.4"})",
             R"({"url":"https://example.org/"})",
             R"({"version":1.4,"url":"https://example.org/"})",
             R"({"version":"1.x","url":"https://example.org/"})",
             R"({"version":"1.4","url":"file:///etc/passwd"})",
             R"({"version":"1.4","url":"http://example.org/"})",
         })
        EXPECT_FALSE(app::parseFeed(bad)) << bad;

    EXPECT_TRUE(app::parseFeed(feedDocument(versionOf(app::versionLengthLimit))))
        << "the longest version read";
    for (const qsizetype length : {app::versionLengthLimit + 1, qsizetype(40'001)})
        EXPECT_FALSE(app::parseFeed(feedDocument(versionOf(length)))) << length << " characters";
}

TEST(UpdateFeed, VersionsCompareByNumberPerComponent)
{
    const struct {
        const char *left, *right;
        std::optional<int> order;
    } cases[] = {
        {"0.1", "0.1", 0},
        {"0.1", "0.1.0", 0},
        {"0.1", "0.2", -1},
        {"0.10", "0.9", 1},
        {"1", "0.99.9", 1},
        {"2.0.1", "2.0", 1},
        {"", "1", std::nullopt},
        {"1..2", "1", std::nullopt},
        {"1.-2", "1", std::nullopt},
        {"1.2a", "1", std::nullopt},
        {"1.99999999999", "1", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::compareVersions(c.left, c.right), c.order) << c.left << " vs " << c.right;
}

class AppUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }
    QSettings settings() { return QSettings(dir.filePath("kestrune.conf"), QSettings::IniFormat); }

    const QVariant feed = QStringLiteral("https://127.0.0.1:1/feed.json");
    QTemporaryDir dir;
};

TEST_F(AppUpdatesTest, WithoutAFeedThereIsNoUpdater)
{
    QSettings store = settings();
    AppUpdates updates(QVariant(QStringLiteral("http://example.org/feed")), QProcessEnvironment(), store);
    EXPECT_FALSE(updates.isConfigured());
    EXPECT_EQ(updates.controller(), nullptr);
    EXPECT_FALSE(updates.canCheck());
    EXPECT_TRUE(updates.automaticallyChecks());
    updates.setAutomaticallyChecks(false);
    EXPECT_TRUE(updates.automaticallyChecks()) << "no updater, nothing changes";
}

TEST_F(AppUpdatesTest, VerificationRunsReportTheFeedButStartNoUpdater)
{
    QSettings store = settings();
    QProcessEnvironment environment;
    environment.insert("APP_STORE", "");
    AppUpdates updates(feed, environment, store);
    EXPECT_TRUE(updates.isConfigured());
    EXPECT_EQ(updates.controller(), nullptr);
    EXPECT_FALSE(updates.canCheck());
    updates.requestCheck();
    EXPECT_FALSE(updates.canCheck());
}

TEST_F(AppUpdatesTest, FlagsFollowTheUpdaterAndTheChoiceIsKept)
{
    QSettings store = settings();
    {
        AppUpdates updates(feed, QProcessEnvironment(), store);
        ASSERT_NE(updates.controller(), nullptr);
        EXPECT_TRUE(updates.canCheck()) << "mirrored at once";
        int changes = 0;
        QObject::connect(&updates, &AppUpdates::automaticallyChecksChanged, [&] { ++changes; });
        updates.setAutomaticallyChecks(false);
        EXPECT_FALSE(updates.automaticallyChecks());
        EXPECT_EQ(changes, 1);
    }
    AppUpdates again(feed, QProcessEnvironment(), store);
    EXPECT_FALSE(again.automaticallyChecks()) << "the updater keeps the user's choice";
}

TEST_F(AppUpdatesTest, ACheckThatCannotReachTheFeedFailsAndCanBeRepeated)
{
    QSettings store = settings();
    AppUpdates updates(feed, QProcessEnvironment(), store);
    ASSERT_NE(updates.controller(), nullptr);
    std::vector<FeedUpdater::Outcome> outcomes;
    QObject::connect(updates.controller(), &FeedUpdater::checkFinished,
                     [&](FeedUpdater::Outcome outcome) { outcomes.push_back(outcome); });
    updates.requestCheck();
    EXPECT_FALSE(updates.canCheck()) << "one check at a time";
    ASSERT_TRUE(app_test::waitUntil([&] { return !outcomes.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(outcomes, std::vector{FeedUpdater::Outcome::failed});
    EXPECT_TRUE(updates.canCheck());
}

// A check the user asked for against a feed served here: what the message box says, each one
// within its limits (short ones where a limit is what the case is about).
class FeedCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }

    // The text the user is shown once the check has ended; empty when it did not end.
    QString shownAfterCheck(const QUrl &feed, app::FeedCheckLimits limits = {})
    {
        QSettings store(dir.filePath("kestrune.conf"), QSettings::IniFormat);
        FeedUpdater updater(feed, QStringLiteral("1.0"), store, limits);
        return shownAfterCheck(updater);
    }

    // The same for another check of an updater that may have checked before.
    QString shownAfterCheck(FeedUpdater &updater)
    {
        const QList<QMessageBox *> before = shownBoxes();
        bool ended = false;
        const QMetaObject::Connection heard =
            QObject::connect(&updater, &FeedUpdater::checkFinished, [&] { ended = true; });
        updater.checkForUpdates();
        EXPECT_FALSE(updater.canCheck()) << "one check at a time";
        const bool done = app_test::waitUntil([&] { return ended; }, std::chrono::seconds(40));
        QObject::disconnect(heard);
        if (!done)
            return {};
        EXPECT_TRUE(updater.canCheck()) << "a check can be asked for again";
        QString shown;
        for (QMessageBox *box : shownBoxes())
            if (!before.contains(box)) {
                shown = box->text();
                box->close();
            }
        return shown;
    }

    static QList<QMessageBox *> shownBoxes()
    {
        QList<QMessageBox *> boxes;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                boxes.append(box);
        return boxes;
    }

    QTemporaryDir dir;
};

TEST_F(FeedCheckTest, EachFeedEndsTheCheckWithItsOwnMessage)
{
    using namespace std::chrono_literals;
    QByteArray largest = feedDocument("9.9.9");
    largest += QByteArray(feedBytesAccepted - largest.size(), ' ');
    const struct {
        const char *name;
        HttpsFeedServer::Answer answer;
        app::FeedCheckLimits limits;
        QString shown;
    } cases[] = {
        {"a newer version",
         HttpsFeedServer::document(feedDocument("9.9.9")),
         {},
         "Kestrune 9.9.9 is available. You have 1.0."},
        {"this version",
         HttpsFeedServer::document(feedDocument("1.0")),
         {},
         "Kestrune 1.0 is the newest version."},
        {"a document of the largest size",
         HttpsFeedServer::document(largest),
         {},
         "Kestrune 9.9.9 is available. You have 1.0."},
        {"a document a byte larger",
         HttpsFeedServer::document(largest + ' '),
         {},
         "The update check failed: The update feed is too large."},
        {"a length past the limit announced",
         HttpsFeedServer::announcing(100 * 1024 * 1024),
         {},
         "The update check failed: The update feed is too large."},
        {"a version too long to be one",
         HttpsFeedServer::document(feedDocument(versionOf(40'001))),
         {},
         "The update check failed: The update feed could not be read."},
        {"a feed that says nothing",
         HttpsFeedServer::silence(),
         {300ms, 60s},
         "The update check failed: The update feed timed out."},
        {"a feed slower than the whole check may take",
         HttpsFeedServer::trickle(50ms),
         {30s, 1s},
         "The update check failed: The update feed timed out."},
    };
    for (const auto &c : cases) {
        HttpsFeedServer server(c.answer);
        EXPECT_EQ(shownAfterCheck(server.url(), c.limits).toStdString(), c.shown.toStdString()) << c.name;
    }
}

// A feed whose handshake never ends times the check out; the next check, against the same
// address now serving a feed, must not wait on what the first one left.
TEST_F(FeedCheckTest, AStalledHandshakeLeavesNothingTheNextCheckWaitsOn)
{
    using namespace std::chrono_literals;
    app_test::StalledHandshakeServer stalled;
    QSettings store(dir.filePath("kestrune.conf"), QSettings::IniFormat);
    FeedUpdater updater(stalled.url(), QStringLiteral("1.0"), store, {2s, 60s});
    EXPECT_EQ(shownAfterCheck(updater).toStdString(), "The update check failed: The update feed timed out.");
    EXPECT_EQ(stalled.connections(), 1);
    // The server holds its end open: only the client can let the connection go.
    EXPECT_TRUE(app_test::waitUntil([&] { return stalled.openConnections() == 0; }, 10s))
        << "the timed-out check left its connection open";

    stalled.stopListening();
    HttpsFeedServer served(HttpsFeedServer::document(feedDocument("9.9.9")), stalled.port());
    EXPECT_EQ(shownAfterCheck(updater).toStdString(), "Kestrune 9.9.9 is available. You have 1.0.");
}

// A body with no length announced: reading stops once a byte past the limit has come, even while
// the application is busy. The check's reply takes that byte and no more from the network (Qt's
// count, whose last figure comes as the reply ends), and what the server could write is what the
// network's buffers take, nowhere near what it would send.
TEST_F(FeedCheckTest, ABodyPastTheLimitIsReadNoFurther)
{
    HttpsFeedServer server(HttpsFeedServer::endless());
    QSettings store(dir.filePath("kestrune.conf"), QSettings::IniFormat);
    FeedUpdater updater(server.url(), QStringLiteral("1.0"), store);
    QString detail;
    QObject::connect(&updater, &FeedUpdater::checkFinished,
                     [&](FeedUpdater::Outcome, const QString &text) { detail = text; });
    updater.checkForUpdates();
    auto *reply = updater.findChild<QNetworkReply *>();
    ASSERT_NE(reply, nullptr);
    qint64 received = -1;
    QObject::connect(reply, &QNetworkReply::downloadProgress,
                     [&](qint64 bytes, qint64) { received = bytes; });
    // Once the body flows, the main thread held up: the network's own thread must not read on.
    ASSERT_TRUE(app_test::waitUntil([&] { return server.written() > 0 || !detail.isEmpty(); },
                                    std::chrono::seconds(40)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(app_test::waitUntil([&] { return !detail.isEmpty(); }, std::chrono::seconds(40)));
    EXPECT_EQ(detail.toStdString(), "The update feed is too large.");
    EXPECT_EQ(received, feedBytesAccepted + 1) << "the body read up to the byte past the limit";
    EXPECT_LT(server.written(), networkBuffers() + 1024 * 1024);
}

} // namespace
