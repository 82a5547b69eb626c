/*
 * The composition probe on images made by the test: the band's rows and its mirror, the
 * columns from 4 up to 180 points at the image's scale, and the count on both sides of the
 * 21-pixel threshold (the light bound itself: core/light_pixels_test.cpp).
 */
#include "app/verification/defaultselftest/composition_probe.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace {

using app::verification::lightPixelsInBand;
using app::verification::ProbeBand;

QImage darkImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

void lightRun(QImage &image, int row, int firstColumn, int count)
{
    for (int column = firstColumn; column < firstColumn + count; ++column)
        image.setPixelColor(column, row, Qt::white);
}

TEST(CompositionProbe, TheBandFollowsTheScale)
{
    const ProbeBand single = ProbeBand::of(42.5, 17, 1, 800);
    EXPECT_EQ(single.firstRow, 42);
    EXPECT_EQ(single.endRow, 63); // 42.5 + 17 + 4
    EXPECT_EQ(single.columnLimit, 180);

    const ProbeBand twice = ProbeBand::of(42.5, 17, 2, 1600);
    EXPECT_EQ(twice.firstRow, 85);
    EXPECT_EQ(twice.endRow, 127);
    EXPECT_EQ(twice.columnLimit, 360);

    EXPECT_EQ(ProbeBand::of(0, 17, 1, 150).columnLimit, 150); // a narrow image
}

TEST(CompositionProbe, CountsTwentyAndTwentyOneLightPixels)
{
    const ProbeBand band = ProbeBand::of(10, 16, 1, 400);
    for (const int lit : {20, 21}) {
        QImage image = darkImage(400, 200);
        lightRun(image, 12, 10, lit);
        EXPECT_EQ(lightPixelsInBand(image, band), lit);
    }
    // Grey just under the bound adds nothing.
    QImage grey = darkImage(400, 200);
    grey.fill(QColor(178, 178, 178));
    EXPECT_EQ(lightPixelsInBand(grey, band), 0);
}

TEST(CompositionProbe, OnlyTheBandsColumnsAndRowsAndTheirMirrorCount)
{
    const ProbeBand band = ProbeBand::of(10, 16, 2, 800); // rows 20-59, columns 4-359
    QImage image = darkImage(800, 480);
    lightRun(image, 30, 0, 4); // columns 0-3: never counted
    lightRun(image, 30, 355, 10); // 355-359 counted, 360 on not
    lightRun(image, 19, 100, 5); // above the band
    lightRun(image, 60, 100, 5); // below it
    lightRun(image, 479 - 25, 50, 3); // the mirror of row 25
    EXPECT_EQ(lightPixelsInBand(image, band), 5 + 3);
}

} // namespace
