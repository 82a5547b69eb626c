/*
 * The appearance switch: two palettes of our own, names matched exactly, and the configuration
 * window's palette-derived colours and style sheets following a switch.
 */
#include "app/appearance/appearance.h"
#include "app/config/status_line.h"
#include "app/config/title_bar.h"
#include "app/ui/text_styles.h"
#include "app/ui/window_style.h"

#include "../qt_application.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using app::Appearance;

class AppearanceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override { saved = QApplication::palette(); }
    // The other tests of this program keep the platform's palette.
    void TearDown() override { QApplication::setPalette(saved); }

    QPalette saved;
};

TEST_F(AppearanceTest, OnlyTheExactNamesNameAnAppearance)
{
    EXPECT_EQ(app::appearanceNamed("light"), Appearance::light);
    EXPECT_EQ(app::appearanceNamed("dark"), Appearance::dark);
    for (const char *other : {"Dark", "DARK", "auto", "", "dark ", "aqua"})
        EXPECT_FALSE(app::appearanceNamed(other)) << other;
}

TEST_F(AppearanceTest, DarkIsDarkAndLightIsLight)
{
    const QPalette light = app::appearancePalette(Appearance::light);
    const QPalette dark = app::appearancePalette(Appearance::dark);
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        EXPECT_GT(light.color(role).lightness(), 200) << role;
        EXPECT_LT(dark.color(role).lightness(), 80) << role;
    }
    // Text stays readable on its ground in both.
    for (const QPalette &palette : {light, dark}) {
        EXPECT_GT(std::abs(palette.color(QPalette::WindowText).lightness() -
                           palette.color(QPalette::Window).lightness()),
                  150);
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::WindowText),
                  palette.color(QPalette::Active, QPalette::WindowText));
    }
}

TEST_F(AppearanceTest, SwitchingRestylesWhatTheWindowTookFromThePalette)
{
    app::setApplicationAppearance(Appearance::light);
    app::TitleBar title;
    app::StatusLine status;
    status.present(app::StatusMessage{app::StatusMessage::Kind::notice, "Imported"});
    const QString darkBase = app::appearancePalette(Appearance::dark).color(QPalette::Base).name();
    const QColor darkSecondary = app::secondaryTextColor(app::appearancePalette(Appearance::dark));
    EXPECT_FALSE(title.styleSheet().contains(darkBase));

    app::setApplicationAppearance(Appearance::dark);
    EXPECT_EQ(app::applicationAppearance(), Appearance::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              app::appearancePalette(Appearance::dark).color(QPalette::Window));
    EXPECT_TRUE(title.styleSheet().contains(darkBase)) << title.styleSheet().toStdString();
    EXPECT_EQ(status.textLabel()->palette().color(QPalette::WindowText), darkSecondary);

    app::setApplicationAppearance(Appearance::light);
    EXPECT_FALSE(title.styleSheet().contains(darkBase));
    EXPECT_EQ(status.textLabel()->palette().color(QPalette::WindowText),
              app::secondaryTextColor(app::appearancePalette(Appearance::light)));
}

} // namespace
