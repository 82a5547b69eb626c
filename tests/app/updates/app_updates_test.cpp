/*
 * Update checks: which build feed settings turn them on, the feed document and version order,
 * and the controller's start-up decision and flag mirroring.
 */
#include "app/updates/app_updates.h"

#include "../qt_application.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using app::AppUpdates;
using app::FeedUpdater;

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

} // namespace
