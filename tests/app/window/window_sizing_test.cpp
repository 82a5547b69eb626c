/*
 * The window-size arithmetic on its own: grid content sizes, keeping a frame inside an area,
 * where a window opens, the remote side's pixel and move requests, the position and pixel-size
 * reports, and the full-screen notices.
 */
#include "app/window/full_screen_transition.h"
#include "app/window/window_sizing.h"

#include <gtest/gtest.h>

namespace {

namespace Sizing = app::WindowSizing;
using app::CellSize;
using app::GridSize;
using app::TerminalGridGeometry;
using Policy = kit::TerminalResizePolicy;

const CellSize cell{7.5, 17};
// Padding 4, no sunken edge, the scroll bar on.
const TerminalGridGeometry standard{false, 4, true, false};

TEST(WindowSizing, GridContentSizeCountsInsetScrollbarAndFooter)
{
    EXPECT_EQ(Sizing::gridContentSize({80, 24}, cell, standard, 0, std::nullopt), QSizeF(624, 416));
    const TerminalGridGeometry sunken{true, 4, true, false};
    EXPECT_EQ(Sizing::gridContentSize({80, 24}, cell, sunken, 0, std::nullopt), QSizeF(628, 420));
    // The footer adds to the height only; a maximum width cuts the width only.
    EXPECT_EQ(Sizing::gridContentSize({80, 24}, cell, standard, 31, 500), QSizeF(500, 447));
}

TEST(WindowSizing, AnOpeningSizeIsCutToTheLimit)
{
    EXPECT_EQ(Sizing::openingContentSize({624, 2000}, QSizeF(1000, 900)), QSizeF(624, 900));
    EXPECT_EQ(Sizing::openingContentSize({624, 416}, QSizeF(1000, 900)), QSizeF(624, 416));
    EXPECT_EQ(Sizing::openingContentSize({624, 2000}, std::nullopt), QSizeF(624, 2000));
    EXPECT_EQ(Sizing::loweredMinimum({300, 1000}), QSizeF(300, 320));
}

TEST(WindowSizing, PositionWithinKeepsTheFrameInsideTheArea)
{
    const QRectF area(0, 25, 1728, 1092); // below a 25-point panel
    struct Case {
        const char *name;
        QPointF point;
        QSizeF frame;
        QPointF origin;
    };
    const std::vector<Case> cases = {
        {"inside", {100, 30}, {640, 480}, {100, 30}},
        {"above the area", {100, 10}, {640, 480}, {100, 25}},
        {"past the right and bottom", {1500, 1000}, {640, 480}, {1088, 637}},
        {"left of the area", {-40, 200}, {640, 480}, {0, 200}},
        {"larger than the area", {300, 300}, {2000, 1200}, {0, 25}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sizing::positionWithin(c.point, c.frame, area), c.origin) << c.name;
    EXPECT_EQ(Sizing::positionWithin({5000, -9}, {640, 480}, std::nullopt), QPointF(5000, -9));
}

TEST(WindowSizing, AWindowOpensCentredOrWhereItWasLastWhollyOnTheScreen)
{
    struct Case {
        const char *name;
        QRectF area; // the screen's available part
        QSizeF frame;
        std::optional<QPointF> last;
        QPointF origin;
    };
    const QRectF wide(0, 0, 1600, 1000), laptop(0, 30, 1366, 738), right(1600, 24, 1280, 1000);
    const std::vector<Case> cases = {
        {"centred", wide, {640, 587}, std::nullopt, {480, 206.5}},
        {"centred below a panel", laptop, {640, 587}, std::nullopt, {363, 105.5}},
        {"centred on a screen to the right", right, {640, 587}, std::nullopt, {1920, 230.5}},
        {"taller than a small screen", laptop, {640, 800}, std::nullopt, {363, 30}},
        {"larger than the screen", laptop, {1500, 800}, std::nullopt, {0, 30}},
        {"where it was", wide, {640, 587}, QPointF(100, 50), {100, 50}},
        {"where it was, off the bottom", wide, {640, 587}, QPointF(2, 432), {2, 413}},
        {"where it was, past the right", wide, {640, 587}, QPointF(1200, 100), {960, 100}},
        {"where it was, above the panel", laptop, {640, 587}, QPointF(300, 0), {300, 30}},
        {"where it was, left of the screen", right, {640, 587}, QPointF(1500, 200), {1600, 200}},
        {"where it was, the screen now smaller", laptop, {640, 587}, QPointF(900, 400), {726, 181}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sizing::openingOrigin(c.frame, c.area, c.last), c.origin) << c.name;
}

// Windows of one kind opened one after another cascade from the centre, a step down and right
// each, and begin again at the top-left corner before one would leave the screen.
TEST(WindowSizing, CascadedWindowsStepDownAndRightAndStayWhollyOnTheScreen)
{
    struct Case {
        const char *name;
        QRectF area;
        QSizeF frame;
        int slot;
        QPointF origin;
    };
    const QRectF wide(0, 0, 1600, 1000), laptop(0, 30, 1366, 738);
    const std::vector<Case> cases = {
        {"the first, centred", wide, {640, 587}, 0, {480, 206.5}},
        {"the second, a step on", wide, {640, 587}, 1, {508, 234.5}},
        {"the last that fits below the centre", wide, {640, 587}, 7, {676, 402.5}},
        {"the next, at the top-left corner", wide, {640, 587}, 8, {0, 0}},
        {"a step on from the corner", wide, {640, 587}, 9, {28, 28}},
        {"round the corner's cascade again", wide, {640, 587}, 8 + 15, {0, 0}},
        {"below a panel, round to the corner", laptop, {640, 587}, 3, {0, 30}},
        {"larger than the screen, any slot", laptop, {1500, 800}, 5, {0, 30}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::cascadeOrigin(c.frame, c.area, c.slot), c.origin) << c.name;
    for (const QRectF &area : {wide, laptop})
        for (int slot = 0; slot < 60; ++slot) {
            const QRectF frame(app::cascadeOrigin({640, 587}, area, slot), QSizeF(640, 587));
            EXPECT_TRUE(area.contains(frame)) << "slot " << slot << " at " << frame.x() << "," << frame.y();
        }
}

TEST(WindowSizing, ARemoteMoveIsMeasuredFromTheScreensTopLeft)
{
    const QRectF screen(0, 0, 1728, 1117);
    const QRectF visible(0, 38, 1728, 1079);
    const QSizeF frame(640, 480);
    EXPECT_EQ(Sizing::positionWithin(Sizing::requestedOrigin({100, 30}, screen), frame, visible),
              QPointF(100, 38));
    EXPECT_EQ(Sizing::positionWithin(Sizing::requestedOrigin({100, 300}, screen), frame, visible),
              QPointF(100, 300));
    // A second screen to the right starts at its own corner.
    EXPECT_EQ(Sizing::requestedOrigin({100, 30}, QRectF(1728, 0, 1920, 1080)), QPointF(1828, 30));
}

TEST(WindowSizing, ReportsFitTheirFieldsOrAreAbsent)
{
    const QRectF screen(0, 0, 1728, 1117);
    using Answer = std::optional<std::pair<int, int>>;
    struct Case {
        const char *name;
        QRectF frame;
        Answer answer;
    };
    const std::vector<Case> cases = {
        {"on the screen", {100, 30, 640, 480}, std::pair(100, 30)},
        {"5 left of the screen", {-5, 30, 640, 480}, std::pair(65531, 30)},
        {"halves away from zero", {2.5, -2.5, 640, 480}, std::pair(3, 65533)},
        {"at 40000", {40000, 30, 640, 480}, std::nullopt},
        {"at the 16-bit limit", {32767, -32768, 640, 480}, std::pair(32767, 32768)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sizing::positionReport(c.frame, screen), c.answer) << c.name;

    EXPECT_EQ(Sizing::pixelSizeReport({624, 416}, 2), Answer(std::pair(1248, 832)));
    EXPECT_EQ(Sizing::pixelSizeReport({624.25, 416}, 1), Answer(std::pair(624, 416)));
    EXPECT_EQ(Sizing::pixelSizeReport({0.4, 416}, 1), std::nullopt);
    EXPECT_EQ(Sizing::pixelSizeReport({3e9, 416}, 1), std::nullopt);
}

class PixelRequest : public testing::Test {
protected:
    std::optional<QSizeF> request(int width, int height) const
    {
        return Sizing::pixelContentSize(width, height, room);
    }

    Sizing::PixelRequestRoom room{
        .limit = {1728, 1040},
        .scale = 2,
        .canvas = {624, 416},
        .geometry = {false, 4, false, false},
        .footerHeight = [](double) { return 0.0; },
        .policy = Policy::resizeGrid,
        .cell = cell,
        .smallestCell = {1, 5},
        .grid = {80, 24},
    };
};

TEST_F(PixelRequest, DevicePixelsBecomeCanvasPoints)
{
    EXPECT_EQ(request(1300, 800), QSizeF(650, 400));
    EXPECT_EQ(request(1301, 800), QSizeF(651, 400)); // rounded up to whole points
    EXPECT_EQ(request(-1, 800), QSizeF(624, 400));
    EXPECT_EQ(request(1300, -1), QSizeF(650, 416));
    EXPECT_EQ(request(0, 0), QSizeF(1728, 1040));
    room.footerHeight = [](double width) { return width > 1000 ? 30.0 : 60.0; };
    // The footer is measured at the new width and comes out of the largest height.
    EXPECT_EQ(request(0, 0), QSizeF(1728, 1040));
    EXPECT_EQ(request(1300, 0), QSizeF(650, 1040));
    EXPECT_EQ(request(1300, 2000), std::nullopt); // 1000 + a 60-point footer
}

TEST_F(PixelRequest, RequestsBeyondTheScreenOrTheGridLimitsAreRefused)
{
    struct Case {
        const char *name;
        int width;
        int height;
        bool met;
    };
    const std::vector<Case> cases = {
        {"wider than the screen", 3458, 800, false},   {"as wide as the screen", 3456, 800, true},
        {"taller than the screen", 1300, 2082, false}, {"one column", 2 * (8 + 8), 800, false},
        {"two columns", 2 * (8 + 15), 800, true},      {"one row", 1300, 2 * (8 + 17), false},
        {"no room inside the inset", 16, 800, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(request(c.width, c.height).has_value(), c.met) << c.name;

    room.cell = {1, 1};
    EXPECT_FALSE(request(2 * (1001 + 8), 800)) << "1001 columns";
    EXPECT_TRUE(request(2 * (1000 + 8), 800)) << "1000 columns";
    EXPECT_FALSE(request(1300, 2 * (501 + 8))) << "501 rows";
}

TEST_F(PixelRequest, ScaledFontsMustKeepTheGridAtTheSmallestFont)
{
    room.policy = Policy::scaleFont;
    // 80 x 24 cells of 1 x 5 need 80 x 120 of text.
    EXPECT_TRUE(request(2 * (80 + 8), 2 * (120 + 8)));
    EXPECT_FALSE(request(2 * (79 + 8), 2 * (120 + 8)));
    EXPECT_FALSE(request(2 * (80 + 8), 2 * (119 + 8)));
    room.geometry.scrollbarShown = true;
    EXPECT_FALSE(request(2 * (80 + 8), 2 * (120 + 8))) << "the scroll bar takes 16";
}

TEST(WindowSizing, DraggingKeepsTheRestOfTheContentAroundTheMinimumCanvas)
{
    EXPECT_EQ(Sizing::draggingMinimum({900, 640}, {900, 600}, {51, 46}), QSizeF(51, 86));
}

TEST(FullScreenTransition, RequestsAnnounceThemselvesAndFailWhenNothingChanged)
{
    using Notice = app::FullScreenTransition::Notice;
    using State = app::FullScreenTransition::State;
    using Notices = app::FullScreenTransition::Notices;
    app::FullScreenTransition machine;

    EXPECT_EQ(machine.request(false), Notices{}) << "not in full screen";
    EXPECT_EQ(machine.request(true), Notices{Notice::willEnter});
    EXPECT_TRUE(machine.isChanging());
    EXPECT_EQ(machine.request(true), Notices{}) << "a change runs";
    EXPECT_EQ(machine.reached(false), Notices{});
    EXPECT_EQ(machine.reached(true), Notices{Notice::didEnter});
    EXPECT_EQ(machine.settle(), Notices{});
    EXPECT_EQ(machine.state(), State::fullScreen);

    EXPECT_EQ(machine.request(false), Notices{Notice::willExit});
    EXPECT_EQ(machine.settle(), Notices{Notice::didFailToExit});
    EXPECT_EQ(machine.state(), State::fullScreen);
    EXPECT_EQ(machine.request(false), Notices{Notice::willExit});
    EXPECT_EQ(machine.reached(false), Notices{Notice::didExit});
    EXPECT_EQ(machine.state(), State::normal);

    EXPECT_EQ(machine.request(true), Notices{Notice::willEnter});
    EXPECT_EQ(machine.settle(), Notices{Notice::didFailToEnter});
    EXPECT_EQ(machine.state(), State::normal);
}

TEST(FullScreenTransition, ChangesTheWindowManagerMakesGetBothNotices)
{
    using Notice = app::FullScreenTransition::Notice;
    using Notices = app::FullScreenTransition::Notices;
    app::FullScreenTransition machine;
    EXPECT_EQ(machine.reached(true), (Notices{Notice::willEnter, Notice::didEnter}));
    EXPECT_EQ(machine.reached(true), Notices{});
    EXPECT_EQ(machine.reached(false), (Notices{Notice::willExit, Notice::didExit}));
    EXPECT_EQ(machine.reached(false), Notices{});
}

} // namespace
