/*
 * The "updates" suite's judgement against the configuration window of a real KestruneApp: it
 * holds only with a configured feed, no updater, and a present but disabled menu item.
 */
#include "app/verification/core/updates_suite.h"

#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include "app/shell/kestrune_app.h"
#include "app/updates/app_updates.h"
#include "app/updates/update_feed.h"

#include <QProcessEnvironment>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using app::AppUpdates;

class UpdatesSuiteTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    app_test::ModelEnvironment world; // sets APP_STORE, as a verification run does
    QSettings settings{QString::fromStdString((world.root() / "updates.ini").string()), QSettings::IniFormat};
};

TEST_F(UpdatesSuiteTest, HoldsOnlyWithAFeedAndADisabledItemInTheFirstMenu)
{
    app::KestruneApp kestrune;
    kestrune.showConfigurationWindow();
    QWidget *window = &kestrune.configurationWindow();
    const auto environment = QProcessEnvironment::systemEnvironment();
    ASSERT_TRUE(environment.contains("APP_STORE"));

    const AppUpdates configured(QStringLiteral("https://updates.kestrune.invalid/feed.json"), environment,
                                settings);
    const AppUpdates unconfigured(QVariant(), environment, settings);
    EXPECT_FALSE(configured.controller());
    // The window's own item is present only when the build's feed is configured.
    EXPECT_EQ(app::verification::updateIsolationHolds(configured, window),
              app::configuredFeed(AppUpdates::buildFeedValue()).has_value());
    EXPECT_FALSE(app::verification::updateIsolationHolds(unconfigured, window));

    QWidget bare;
    EXPECT_FALSE(app::verification::updateIsolationHolds(configured, &bare)) << "no menu bar";
    EXPECT_FALSE(app::verification::updateIsolationHolds(configured, nullptr)) << "no window";
}

} // namespace
