/*
 * Terminal fonts on this computer's fontconfig faces: resolution of saved fonts and sizes with
 * the fallback to DejaVu Sans Mono and its warning, the platform names that map to installed
 * faces, the monospace test, the list of choices and the "terminalFontSize" user default.
 */
#include "../qt_application.h"

#include "app/canvas/installed_fonts.h"
#include "app/canvas/terminal_font_size.h"
#include "app/canvas/terminal_fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

namespace TerminalFonts = app::TerminalFonts;
using kit::TerminalFont;

struct Face {
    std::string family;
    std::string style;
    int pixelSize;
};

Face faceOf(const QFont &font)
{
    const QFontInfo info(font);
    return {info.family().toStdString(), info.styleName().toStdString(), info.pixelSize()};
}

void expectFace(const QFont &font, const std::string &family, const std::string &style, int size)
{
    const Face face = faceOf(font);
    EXPECT_EQ(face.family, family);
    EXPECT_EQ(face.style, style);
    EXPECT_EQ(face.pixelSize, size);
}

class TerminalFontsTest : public testing::Test {
protected:
    void SetUp() override { app_test::ensureApplication(); }
};

TEST_F(TerminalFontsTest, NoSavedFontGivesTheSystemFontsAtTheDefaultSize)
{
    const auto fonts = TerminalFonts::resolve(std::nullopt, 16);
    expectFace(fonts.regular, "DejaVu Sans Mono", "Book", 16);
    expectFace(fonts.bold, "DejaVu Sans Mono", "Bold", 16);
    EXPECT_FALSE(fonts.warning);
    EXPECT_EQ(fonts.regular, TerminalFonts::systemMonospaced(16, false));
    expectFace(TerminalFonts::resolve(std::nullopt, 100).regular, "DejaVu Sans Mono", "Book", 14);
}

TEST_F(TerminalFontsTest, SizesOutsideTheRangeBecomeFourteen)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double saved;
        int used;
    };
    for (const Case c : {Case{6, 6}, Case{72, 72}, Case{5.9, 14}, Case{72.1, 14}, Case{inf, 14},
                         Case{-inf, 14}, Case{nan, 14}, Case{0, 14}, Case{20, 20}}) {
        SCOPED_TRACE(c.saved);
        const auto fonts = TerminalFonts::resolve(TerminalFont{"", c.saved}, 16);
        EXPECT_EQ(faceOf(fonts.regular).pixelSize, c.used);
        EXPECT_EQ(faceOf(fonts.bold).pixelSize, c.used);
        EXPECT_FALSE(fonts.warning); // an empty name is the system font, silently
    }
}

TEST_F(TerminalFontsTest, InstalledMonospacedFacesResolveByPostscriptName)
{
    const auto liberation = TerminalFonts::resolve(TerminalFont{"LiberationMono", 12}, 16);
    expectFace(liberation.regular, "Liberation Mono", "Regular", 12);
    expectFace(liberation.bold, "Liberation Mono", "Bold", 12);
    EXPECT_FALSE(liberation.warning);

    // An italic face's bold is the bold italic one.
    const auto italic = TerminalFonts::resolve(TerminalFont{"LiberationMono-Italic", 13}, 16);
    expectFace(italic.regular, "Liberation Mono", "Italic", 13);
    expectFace(italic.bold, "Liberation Mono", "Bold Italic", 13);
}

TEST_F(TerminalFontsTest, PlatformNamesMapToTheirCounterparts)
{
    struct Case {
        const char *saved;
        const char *family;
        const char *style;
    };
    for (const Case c :
         {Case{"Menlo-Regular", "DejaVu Sans Mono", "Book"}, Case{"Menlo", "DejaVu Sans Mono", "Book"},
          Case{"Menlo-Bold", "DejaVu Sans Mono", "Bold"}, Case{"Menlo-Italic", "DejaVu Sans Mono", "Oblique"},
          Case{"Menlo-BoldItalic", "DejaVu Sans Mono", "Bold Oblique"},
          Case{"Courier", "Liberation Mono", "Regular"},
          Case{"Courier-BoldOblique", "Liberation Mono", "Bold Italic"}}) {
        SCOPED_TRACE(c.saved);
        const auto fonts = TerminalFonts::resolve(TerminalFont{c.saved, 15}, 16);
        expectFace(fonts.regular, c.family, c.style, 15);
        EXPECT_FALSE(fonts.warning);
    }
    EXPECT_EQ(TerminalFonts::installedPostscriptName("Helvetica"), "DejaVuSans");
    // Proportional, so never a terminal font, but installed under the names they map to.
    for (const char *name : {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"})
        EXPECT_NE(app::InstalledFont::withPostscriptName(TerminalFonts::installedPostscriptName(name)),
                  nullptr)
            << name;
    EXPECT_EQ(TerminalFonts::installedPostscriptName("Unknown-Face"), "Unknown-Face");
}

TEST_F(TerminalFontsTest, MissingOrProportionalFontsFallBackWithTheWarning)
{
    // Helvetica maps to DejaVu Sans, which is proportional; family names are not PostScript
    // names; a near name is no match either.
    for (const char *name :
         {"No Such Font", "Helvetica", "DejaVuSans", "DejaVu Sans Mono", "DejaVuSansMon", "dejavusansmono"}) {
        SCOPED_TRACE(name);
        const auto fonts = TerminalFonts::resolve(TerminalFont{name, 18}, 16);
        expectFace(fonts.regular, "DejaVu Sans Mono", "Book", 18);
        expectFace(fonts.bold, "DejaVu Sans Mono", "Bold", 18);
        ASSERT_TRUE(fonts.warning);
        EXPECT_EQ(*fonts.warning, std::string("Saved font \u201c") + name +
                                      "\u201d is unavailable or not monospaced. Using System Monospaced.");
    }
}

TEST_F(TerminalFontsTest, MonospaceTest)
{
    EXPECT_TRUE(TerminalFonts::isMonospaced(TerminalFonts::systemMonospaced(14, false)));
    EXPECT_TRUE(TerminalFonts::isMonospaced(TerminalFonts::systemMonospaced(14, true)));
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPixelSize(14);
    EXPECT_FALSE(TerminalFonts::isMonospaced(proportional));

    EXPECT_TRUE(TerminalFonts::widthsAreEven(8.0, 8.09));
    EXPECT_FALSE(TerminalFonts::widthsAreEven(8.0, 8.1));
    EXPECT_FALSE(TerminalFonts::widthsAreEven(7.2, 7.3));
}

TEST_F(TerminalFontsTest, ChoicesHoldOnlyMonospacedFacesInTitleOrder)
{
    const auto &choices = TerminalFonts::choices();
    EXPECT_EQ(&choices, &TerminalFonts::choices()); // built once
    auto has = [&choices](const std::string &id) {
        return std::any_of(choices.begin(), choices.end(), [&id](const auto &c) { return c.id == id; });
    };
    EXPECT_TRUE(has("DejaVuSansMono"));
    EXPECT_TRUE(has("DejaVuSansMono-Bold"));
    EXPECT_TRUE(has("LiberationMono"));
    EXPECT_FALSE(has("DejaVuSans"));
    EXPECT_FALSE(has("LiberationSans"));
    for (const auto &choice : choices) {
        EXPECT_TRUE(TerminalFonts::resolve(TerminalFont{choice.id, 14}, 14).warning == std::nullopt)
            << choice.id;
    }
    const auto mono =
        std::find_if(choices.begin(), choices.end(), [](const auto &c) { return c.id == "DejaVuSansMono"; });
    EXPECT_EQ(mono->title, "DejaVu Sans Mono");

    std::vector<TerminalFonts::Choice> list{
        {"a10", "Mono 10"}, {"b", "beta"}, {"a2", "Mono 2"}, {"A", "Alpha"}, {"a2-again", "Mono 2"}};
    TerminalFonts::sortByTitle(list);
    std::vector<std::string> ids;
    for (const auto &choice : list)
        ids.push_back(choice.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "b", "a2", "a2-again", "a10"}));
}

TEST(TerminalFontSize, UserDefaultInRangeElseFourteen)
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath("kestrune.conf"), QSettings::IniFormat);
    EXPECT_EQ(app::TerminalFontSize::read(settings), 14);
    struct Case {
        QVariant stored;
        double read;
    };
    for (const Case &c : {Case{10.0, 10}, Case{28.0, 28}, Case{17.5, 17.5}, Case{9.5, 14}, Case{28.5, 14},
                          Case{0.0, 14}, Case{-12.0, 14}, Case{"large", 14}, Case{QString("20"), 20}}) {
        settings.setValue("terminalFontSize", c.stored);
        EXPECT_EQ(app::TerminalFontSize::read(settings), c.read) << c.stored.toString().toStdString();
    }
    app::TerminalFontSize::store(settings, 22);
    settings.sync();
    const QSettings reread(folder.filePath("kestrune.conf"), QSettings::IniFormat);
    EXPECT_EQ(app::TerminalFontSize::read(reread), 22);
}

} // namespace
