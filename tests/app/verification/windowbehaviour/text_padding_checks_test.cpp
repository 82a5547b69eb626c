/*
 * The text padding checks: the red-pixel test on a drawn image whose red cell starts at a known
 * column; the placement on a 2x display, refused without one and reached with one (the built-in
 * one of two, in a run of its own); and the whole group in the check-group harness with a Local
 * Terminal, at the display's own scale (the program runs once more on a 2x screen large enough
 * for the fixture's window): without a 2x display it ends after Save and Load with the placement
 * sentence, with one every check passes.
 */
#include "app/verification/windowbehaviour/text_padding_checks.h"
#include "app/verification/windowbehaviour/two_x_placement.h"

#include "../defaultselftest/check_group_harness.h"
#include "../wait_test_support.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char noTwoXDisplay[] = "Canvas border verification requires an attached 2x display";

bool twoXDisplayAttached() { return app::verification::chosenTwoXScreen() != nullptr; }

// A dark image with a red cell from column `left` on.
QImage redCellFrom(int left)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(24, 24, 24));
    QPainter painter(&image);
    painter.fillRect(left, 4, 10, 10, QColor(187, 0, 0));
    return image;
}

TEST(TextPaddingChecks, OnlyPixelsOfTheRedCellAreRed)
{
    const QImage image = redCellFrom(12);
    EXPECT_TRUE(app::verification::isRedPixel(image, 12, 4));
    EXPECT_TRUE(app::verification::isRedPixel(image, 21, 13));
    EXPECT_FALSE(app::verification::isRedPixel(image, 11, 4));
    EXPECT_FALSE(app::verification::isRedPixel(image, 22, 4));
    EXPECT_FALSE(app::verification::isRedPixel(image, 12, 3));
    for (const auto &[x, y] : std::vector<std::pair<int, int>>{{-1, 4}, {40, 4}, {12, -1}, {12, 20}})
        EXPECT_FALSE(app::verification::isRedPixel(image, x, y)) << x << ", " << y;
    EXPECT_FALSE(app::verification::isRedPixel(QImage(), 0, 0));
}

TEST(TextPaddingChecks, RedMeansStrongRedWithLittleGreenOrBlue)
{
    struct Shade {
        QColor colour;
        bool red;
    };
    const std::vector<Shade> shades{
        {QColor(255, 0, 0), true},   {QColor(130, 76, 76), true}, {QColor(127, 0, 0), false},
        {QColor(255, 77, 0), false}, {QColor(255, 0, 77), false}, {QColor(255, 255, 255), false},
    };
    for (const Shade &shade : shades) {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(shade.colour);
        EXPECT_EQ(app::verification::isRedPixel(image, 0, 0), shade.red) << shade.colour.name().toStdString();
    }
}

TEST(TextPaddingChecks, PlacementNeedsAWindowAndA2xDisplay)
{
    app_test::ensureApplication();
    EXPECT_EQ(app_test::thrownSentence(app::verification::placeOnRetina(nullptr)), noTwoXDisplay);

    QWidget window;
    window.resize(200, 100);
    window.show();
    const std::optional<std::string> thrown =
        app_test::thrownSentence(app::verification::placeOnRetina(&window));
    if (!twoXDisplayAttached()) {
        EXPECT_EQ(thrown, noTwoXDisplay);
        return;
    }
    EXPECT_EQ(thrown, std::nullopt);
    EXPECT_EQ(window.devicePixelRatio(), 2);
    EXPECT_EQ(window.screen(), app::verification::chosenTwoXScreen());
    EXPECT_TRUE(window.screen()->name().startsWith("Built-in")) << window.screen()->name().toStdString();
    const QRect available = window.screen()->availableGeometry();
    EXPECT_EQ(window.pos(), available.topLeft() + QPoint(40, 40));
}

TEST(TextPaddingChecks, ThePaddedTerminalHoldsEveryCheckOnA2xDisplay)
{
    const app_test::CheckGroupLeftovers result =
        app_test::runCheckGroupCountingLeftovers(app::verification::textPaddingChecks);
    const std::string saved = "Save and Load preserve the Sunken-edge border and 16 pt text padding";
    if (!twoXDisplayAttached()) {
        EXPECT_EQ(result.report.passes, std::vector<std::string>{saved});
        EXPECT_EQ(result.report.failures, std::vector<std::string>{});
        EXPECT_EQ(result.report.thrown, noTwoXDisplay);
        return;
    }
    app_test::expectGroupPasses(result.report);
    ASSERT_EQ(result.report.passes.size(), 9u);
    EXPECT_EQ(result.report.passes[0], saved);
    EXPECT_EQ(result.report.passes[2], "Rendered cell background starts at the padded text origin");
    EXPECT_EQ(result.report.passes[3],
              "Native mouse selection at the rendered cell selects the expected word");
    EXPECT_EQ(result.windows, 1u);
}

} // namespace
