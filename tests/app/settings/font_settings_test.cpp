/*
 * The session font group over a held terminal-options record: the toggle storing an unnamed font
 * at the default size and taking it away, a face chosen from the installed choices, the size
 * parsed when editing ends, a saved face this computer lacks listed as its own entry with the
 * warning, and the preview capped at 24.
 */
#include "app/canvas/terminal_fonts.h"
#include "app/settings/font_settings.h"

#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

using app::FontSettings;

constexpr double defaultSize = 16;

struct Held {
    app::Binding<kit::TerminalOptions> options = app::Binding<kit::TerminalOptions>::held({});
    std::optional<kit::TerminalFont> font() const { return options.get().font; }
};

void typeSize(FontSettings &group, const QString &text)
{
    group.sizeField()->selectAll();
    QTest::keyClicks(group.sizeField(), text);
    emit group.sizeField()->editingFinished();
}

TEST(FontSettings, TheToggleAChosenFaceItsSizeAndTheToggleOffAgain)
{
    app_test::ensureApplication();
    const std::vector<app::TerminalFonts::Choice> &choices = app::TerminalFonts::choices();
    ASSERT_FALSE(choices.empty()) << "the test machine has a monospaced face";
    Held held;
    FontSettings group(held.options, defaultSize);
    EXPECT_EQ(group.title(), "Font settings");

    struct Step {
        const char *name;
        std::function<void()> act;
        std::optional<kit::TerminalFont> stored;
        QString picked; // the picker's shown entry
        QString size;
    } steps[] = {
        {"nothing stored", [] {}, std::nullopt, "System Monospaced", "16"},
        {"toggle on", [&] { group.toggle()->click(); }, kit::TerminalFont{"", defaultSize},
         "System Monospaced", "16"},
        {"a chosen face", [&] { group.picker()->setCurrentIndex(1); },
         kit::TerminalFont{choices[0].id, defaultSize}, QString::fromStdString(choices[0].title), "16"},
        {"a size", [&] { typeSize(group, "20.5"); }, kit::TerminalFont{choices[0].id, 20.5},
         QString::fromStdString(choices[0].title), "20.5"},
        {"a size that does not parse", [&] { typeSize(group, "big"); },
         kit::TerminalFont{choices[0].id, 20.5}, QString::fromStdString(choices[0].title), "20.5"},
        {"toggle off", [&] { group.toggle()->click(); }, std::nullopt, "System Monospaced", "16"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(held.font(), step.stored);
        EXPECT_EQ(group.toggle()->isChecked(), step.stored.has_value());
        EXPECT_EQ(group.picker()->isEnabled(), step.stored.has_value());
        EXPECT_EQ(group.sizeField()->isEnabled(), step.stored.has_value());
        EXPECT_EQ(group.picker()->currentText(), step.picked);
        EXPECT_EQ(group.sizeField()->text(), step.size);
        EXPECT_TRUE(group.warning()->isHidden());
    }
    EXPECT_EQ(group.picker()->itemText(0), "System Monospaced");
    EXPECT_EQ(group.picker()->count(), int(choices.size()) + 1);
    EXPECT_EQ(held.options.get(), kit::TerminalOptions{}) << "only the font was written";
}

TEST(FontSettings, ASavedFaceThisComputerLacksIsListedAfterTheSystemFontWithTheWarning)
{
    app_test::ensureApplication();
    Held held;
    kit::TerminalOptions options;
    options.font = kit::TerminalFont{"NoSuchFace-Regular", 12};
    held.options.set(options);
    FontSettings group(held.options, defaultSize);

    EXPECT_EQ(group.picker()->itemText(0), "System Monospaced");
    EXPECT_EQ(group.picker()->itemText(1), "NoSuchFace-Regular");
    EXPECT_EQ(group.picker()->currentIndex(), 1);
    EXPECT_EQ(group.sizeField()->text(), "12");
    EXPECT_FALSE(group.warning()->isHidden());
    EXPECT_EQ(group.warningText()->text(),
              "Saved font \u201cNoSuchFace-Regular\u201d is unavailable or not monospaced. Using "
              "System Monospaced.");
    EXPECT_EQ(held.font(), options.font) << "showing it stores nothing";

    group.picker()->setCurrentIndex(0);
    EXPECT_EQ(held.font(), (kit::TerminalFont{"", 12}));
    EXPECT_TRUE(group.warning()->isHidden());
    EXPECT_NE(group.picker()->itemText(1), "NoSuchFace-Regular") << "gone once not stored";
}

TEST(FontSettings, ThePreviewShowsTheResolvedFontAtMostAt24)
{
    app_test::ensureApplication();
    struct Case {
        std::optional<kit::TerminalFont> font;
        int pixels;
    } cases[] = {
        {kit::TerminalFont{"", 40}, 24},
        {kit::TerminalFont{"", 10}, 10},
        {std::nullopt, int(defaultSize)},
        {kit::TerminalFont{"", 100}, 14}, // out of range: the fallback size
    };
    for (const Case &c : cases) {
        Held held;
        kit::TerminalOptions options;
        options.font = c.font;
        held.options.set(options);
        FontSettings group(held.options, defaultSize);
        EXPECT_EQ(group.preview()->font().pixelSize(), c.pixels);
        EXPECT_EQ(group.preview()->font().family(),
                  app::TerminalFonts::resolve(c.font, defaultSize).regular.family());
        EXPECT_EQ(group.preview()->accessibleName(), "Font preview, displayed at up to 24 points");
    }
}

} // namespace
