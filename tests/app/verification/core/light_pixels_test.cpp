/*
 * The light-pixel probe: its 0.7 bound, the pixel bounds a window rectangle maps to (the
 * scale, truncation, clipping, empty and undefined areas) on images made here, and the probe
 * on PNG files: 20 against 21 light pixels, colours on both sides of the bound, a file that is
 * missing or no PNG.
 */
#include "../../qt_application.h"
#include "../../../kit/kit_test_support.h"

#include "app/verification/core/light_pixels.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <fstream>
#include <limits>
#include <string>

namespace {

using app::verification::isLightColour;
using app::verification::lightPixelsIn;
using app::verification::screenshotHasLightPixels;

QImage filledImage(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(LightPixels, AComponentOfExactlySevenTenthsIsNotLight)
{
    EXPECT_FALSE(isLightColour(0.7, 1, 1));
    EXPECT_FALSE(isLightColour(1, 0.7, 1));
    EXPECT_FALSE(isLightColour(1, 1, 0.7));
    EXPECT_TRUE(isLightColour(0.7001, 0.7001, 0.7001));
    EXPECT_FALSE(isLightColour(0, 1, 0)); // the default cursor's green
    EXPECT_TRUE(isLightColour(187 / 255.0, 187 / 255.0, 187 / 255.0)); // the default text
}

TEST(LightPixels, AWindowRectangleMapsOntoTheImageByTheWidthRatio)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        QRectF rect;
        QSize image;
        double windowWidth;
        int lightPixels;
    };
    const Case cases[] = {
        {"scale 1", {10, 10, 10, 10}, {100, 80}, 100, 100},
        {"scale 2: 10 x 10 points are 20 x 20 pixels", {10, 10, 10, 10}, {200, 160}, 100, 400},
        {"each bound truncated, never rounded", {0.4, 0.4, 10.2, 10.2}, {100, 80}, 100, 100},
        {"past the right and bottom edges", {95, 75, 10, 10}, {100, 80}, 100, 25},
        {"before the left and top edges", {-5, -5, 10, 10}, {100, 80}, 100, 25},
        {"wholly right of the image", {100, 0, 10, 10}, {100, 80}, 100, 0},
        {"wholly below it", {0, 80, 10, 10}, {100, 80}, 100, 0},
        {"an empty rectangle", {10, 10, 0, 10}, {100, 80}, 100, 0},
        {"a window of zero width", {10, 10, 10, 10}, {100, 80}, 0, 0},
        {"a coordinate that is no number", {nan, 10, 10, 10}, {100, 80}, 100, 0},
        {"an infinite scale", {10, 10, 10, 10}, {100, 80}, 1e-320, 0},
    };
    for (const Case &c : cases) {
        const QImage white = filledImage(c.image.width(), c.image.height(), Qt::white);
        EXPECT_EQ(lightPixelsIn(white, c.rect, c.windowWidth), c.lightPixels) << c.what;
    }
}

class LightPixelFiles : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override { window_.resize(100, 80); }

    std::string saved(const QImage &image, const char *name)
    {
        const std::string path = (folder_.path() / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    // A black capture of the window with `count` pixels of `colour` in row 12 from column 10.
    std::string captureWith(int count, const QColor &colour)
    {
        QImage image = filledImage(100, 80, Qt::black);
        for (int column = 10; column < 10 + count; ++column)
            image.setPixelColor(column, 12, colour);
        return saved(image, "capture.png");
    }

    const QRectF probed{5, 10, 50, 10};
    kit_test::TemporaryFolder folder_;
    QWidget window_;
};

TEST_F(LightPixelFiles, MoreThanTwentyLightPixelsAreNeeded)
{
    struct Case {
        int count;
        QColor colour;
        bool found;
    };
    const Case cases[] = {
        {20, Qt::white, false},
        {21, Qt::white, true},
        {40, QColor(178, 178, 178), false}, // 0.698: under the bound
        {21, QColor(179, 179, 179), true}, // 0.702
        {40, QColor(255, 255, 178), false}, // one component under it
    };
    for (const Case &c : cases)
        EXPECT_EQ(screenshotHasLightPixels(captureWith(c.count, c.colour), probed, window_), c.found)
            << c.count << " of " << c.colour.name().toStdString();
}

TEST_F(LightPixelFiles, OnlyPixelsInsideTheRectangleCount)
{
    const std::string path = captureWith(60, Qt::white); // columns 10 to 69 of row 12
    EXPECT_FALSE(screenshotHasLightPixels(path, {5, 13, 50, 10}, window_)); // below the row
    EXPECT_TRUE(screenshotHasLightPixels(path, {48, 12, 21, 1}, window_)); // 48 to 68
    EXPECT_FALSE(screenshotHasLightPixels(path, {49, 12, 20, 1}, window_));
}

TEST_F(LightPixelFiles, AFileThatCannotBeReadOrDecodedHasNone)
{
    const std::string path = captureWith(60, Qt::white);
    EXPECT_FALSE(screenshotHasLightPixels((folder_.path() / "missing.png").string(), probed, window_));
    EXPECT_FALSE(screenshotHasLightPixels(folder_.path().string(), probed, window_)); // a folder
    std::ofstream((folder_.path() / "text.png").string()) << "not a picture";
    EXPECT_FALSE(screenshotHasLightPixels((folder_.path() / "text.png").string(), probed, window_));
    QWidget narrow;
    narrow.resize(0, 80);
    EXPECT_FALSE(screenshotHasLightPixels(path, probed, narrow));
}

} // namespace
