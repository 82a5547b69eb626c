/*
 * The full-screen geometry check's arithmetic on readings of a canvas with cells of 9 x 18 and
 * a padding of 4: where the text begins beside a shown or hidden scrollbar, whole cells only,
 * the scrollbar's side, and a kernel size that lags behind the session's grid.
 */
#include "app/verification/windowbehaviour/full_screen_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using app::GridSize;
using app::verification::FullScreenGeometryReading;
using app::verification::geometryAgrees;

// 80 x 24 cells, a 16-pixel scrollbar on the left and the padding on each side.
FullScreenGeometryReading shownOnTheLeft()
{
    FullScreenGeometryReading reading;
    reading.fullScreen = false;
    reading.scrollerHidden = false;
    reading.scrollerWidth = 16;
    reading.textOriginX = 20;
    reading.canvas = QSizeF(80 * 9 + 2 * 4 + 16, 24 * 18 + 2 * 4);
    reading.cell = {9, 18};
    reading.inset = 4;
    reading.session = {80, 24};
    reading.kernel = GridSize{80, 24};
    return reading;
}

// The same canvas with the scrollbar hidden: its 16 pixels hold one more whole column.
FullScreenGeometryReading hidden()
{
    FullScreenGeometryReading reading = shownOnTheLeft();
    reading.scrollerHidden = true;
    reading.scrollerWidth = 0;
    reading.textOriginX = 4;
    reading.session = {81, 24};
    reading.kernel = GridSize{81, 24};
    return reading;
}

TEST(FullScreenGeometry, ComparesTheScrollbarTextOriginAndBothGrids)
{
    struct Case {
        const char *name;
        FullScreenGeometryReading reading;
        bool inFullScreen;
        bool shown;
        bool agrees;
    };
    std::vector<Case> cases = {
        {"shown on the left", shownOnTheLeft(), false, true, true},
        {"hidden", hidden(), false, false, true},
        {"hidden where it should show", hidden(), false, true, false},
        {"shown where it should hide", shownOnTheLeft(), false, false, false},
        {"in a window where full screen was asked", shownOnTheLeft(), true, true, false},
    };
    Case wider{"0.9 of a cell wider still holds 80 columns", shownOnTheLeft(), false, true, true};
    wider.reading.canvas.rwidth() += 0.9 * 9;
    cases.push_back(wider);
    Case rounded = wider;
    rounded.name = "0.9 of a cell wider is not rounded up";
    rounded.reading.session = {81, 24};
    rounded.reading.kernel = GridSize{81, 24};
    rounded.agrees = false;
    cases.push_back(rounded);
    Case onTheRight{"shown on the right", shownOnTheLeft(), false, true, false};
    onTheRight.reading.textOriginX = 4;
    cases.push_back(onTheRight);
    Case lagging{"the kernel still at the old grid", shownOnTheLeft(), false, true, false};
    lagging.reading.kernel = GridSize{81, 24};
    cases.push_back(lagging);
    Case closed{"no kernel size to read", shownOnTheLeft(), false, true, false};
    closed.reading.kernel.reset();
    cases.push_back(closed);
    Case rows{"the session a row short", shownOnTheLeft(), false, true, false};
    rows.reading.session = {80, 23};
    cases.push_back(rows);
    Case fullScreen{"in full screen", hidden(), true, false, true};
    fullScreen.reading.fullScreen = true;
    cases.push_back(fullScreen);

    for (const Case &c : cases)
        EXPECT_EQ(geometryAgrees(c.reading, c.inFullScreen, c.shown), c.agrees) << c.name;
}

} // namespace
