/*
 * The settings window's content over a real AppModel (user defaults in a temporary folder) and
 * AppUpdates: the font-size picker and the Alt-as-Meta toggle writing through the model, the
 * Updates section only with a feed and its toggle only with an updater, and the fixed width
 * with wrapped captions.
 */
#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/preferences/settings_view.h"
#include "app/updates/app_updates.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>

namespace {

using app_test::ModelEnvironment;

class SettingsViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }

    // An AppUpdates for a feed (absent: none configured), in or outside a verification run.
    std::unique_ptr<app::AppUpdates> updates(QVariant feed, bool verificationRun = false)
    {
        QProcessEnvironment environment;
        if (verificationRun)
            environment.insert("APP_STORE", "/tmp/kestrune-settings-test/connections.json");
        return std::make_unique<app::AppUpdates>(feed, environment, store);
    }

    std::string defaults() const
    {
        std::ifstream in(env.defaultsFile());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static QStringList sections(const app::SettingsView &view)
    {
        QStringList titles;
        for (const QGroupBox *box : view.findChildren<QGroupBox *>())
            titles << box->title();
        return titles;
    }

    ModelEnvironment env{ModelEnvironment::Store::user};
    QTemporaryDir dir;
    QSettings store{dir.filePath("kestrune.conf"), QSettings::IniFormat};
    const QVariant feed = QStringLiteral("https://127.0.0.1:1/feed.json");
};

TEST_F(SettingsViewTest, TheFontSizePickerWritesThroughTheModelAndMarksNoEntryForOtherSizes)
{
    env.writeDefaults("terminalFontSize=13");
    auto model = env.makeModel();
    auto none = updates(QVariant());
    app::SettingsView view(model->configuration(), *none);
    QComboBox *picker = view.fontSizePicker();

    QStringList entries;
    for (int i = 0; i < picker->count(); ++i)
        entries << picker->itemText(i);
    EXPECT_EQ(entries, QStringList({"12 pt", "14 pt", "16 pt", "18 pt", "20 pt", "24 pt", "28 pt"}));
    EXPECT_EQ(model->fontSize(), 13) << "a size the picker lacks stays in force";
    EXPECT_EQ(picker->currentIndex(), -1);

    // The user picks 28 pt: published at once and stored.
    picker->setCurrentIndex(6);
    emit picker->activated(6);
    EXPECT_EQ(model->fontSize(), 28);
    EXPECT_NE(defaults().find("terminalFontSize=28"), std::string::npos) << defaults();

    // A change made elsewhere is shown without being written again by the view.
    int writes = 0;
    QObject::connect(model.get(), &app::AppModel::fontSizeChanged, [&] { ++writes; });
    model->setFontSize(16);
    EXPECT_EQ(picker->currentIndex(), 2);
    EXPECT_EQ(writes, 1);
    model->setFontSize(10);
    EXPECT_EQ(picker->currentIndex(), -1);
}

TEST_F(SettingsViewTest, TheAltAsMetaToggleWritesThroughTheModel)
{
    auto model = env.makeModel();
    auto none = updates(QVariant());
    app::SettingsView view(model->configuration(), *none);
    QCheckBox *toggle = view.optionAsMetaToggle();
    EXPECT_EQ(toggle->text(), "Use Alt as Meta");
    EXPECT_TRUE(toggle->isChecked());

    toggle->click();
    EXPECT_FALSE(model->optionAsMeta());
    EXPECT_NE(defaults().find("optionAsMeta=false"), std::string::npos) << defaults();

    model->setOptionAsMeta(true);
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(SettingsViewTest, TheUpdatesSectionNeedsAFeedAndItsToggleAnUpdater)
{
    auto model = env.makeModel();
    {
        auto none = updates(QVariant());
        app::SettingsView view(model->configuration(), *none);
        EXPECT_EQ(sections(view), QStringList({"Terminal", "Prototype"}));
        EXPECT_EQ(view.automaticChecksToggle(), nullptr);
    }
    {
        auto withoutUpdater = updates(feed, true);
        app::SettingsView view(model->configuration(), *withoutUpdater);
        EXPECT_EQ(sections(view), QStringList({"Terminal", "Updates", "Prototype"}));
        ASSERT_NE(view.automaticChecksToggle(), nullptr);
        EXPECT_FALSE(view.automaticChecksToggle()->isEnabled());
    }
    auto running = updates(feed);
    ASSERT_NE(running->controller(), nullptr);
    app::SettingsView view(model->configuration(), *running);
    QCheckBox *toggle = view.automaticChecksToggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(toggle->isChecked(), running->automaticallyChecks());
    const bool before = toggle->isChecked();
    toggle->click();
    EXPECT_EQ(running->automaticallyChecks(), !before);
    EXPECT_EQ(toggle->isChecked(), !before);
    running->setAutomaticallyChecks(before);
    EXPECT_EQ(toggle->isChecked(), before);
}

TEST_F(SettingsViewTest, TheFormIsFourHundredEightyWideAndItsCaptionsWrapWhole)
{
    auto model = env.makeModel();
    auto none = updates(QVariant());
    app::SettingsView view(model->configuration(), *none);
    view.show();
    ASSERT_TRUE(app_test::waitUntil([&] { return view.isVisible(); }, std::chrono::seconds(2)));
    EXPECT_EQ(view.width(), app::SettingsView::formWidth);

    const QLabel *fontCaption = nullptr;
    const QLabel *engine = nullptr;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text().startsWith("Applies immediately"))
            fontCaption = label;
        if (label->text().startsWith("Morva "))
            engine = label;
    }
    ASSERT_NE(fontCaption, nullptr);
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(fontCaption->wordWrap());
    EXPECT_LE(fontCaption->geometry().right(), view.width());
    EXPECT_GE(fontCaption->height(), fontCaption->heightForWidth(fontCaption->width()));
    EXPECT_GT(fontCaption->height(), 2 * fontCaption->fontMetrics().height() - 2) << "wrapped";
    EXPECT_TRUE(QRegularExpression("^Morva \\d+(\\.\\d+)*$").match(engine->text()).hasMatch())
        << engine->text().toStdString();
}

} // namespace
