/*
 * The font check group: its grid formula and cell-height rule on each fixture font as this
 * computer resolves it, and the whole group in the check-group harness on a real terminal
 * window, its 27 checks in order, a real /bin/sh answering `stty size` last.
 */
#include "../../qt_application.h"
#include "check_group_harness.h"

#include "app/application/app_model.h"
#include "app/canvas/terminal_fonts.h"
#include "app/canvas/terminal_grid_metrics.h"
#include "app/verification/defaultselftest/font_checks.h"

#include <gtest/gtest.h>

#include <QFontInfo>

using namespace std::chrono_literals;

namespace {

using app::GridSize;
using app::verification::defaultFrameGrid;

const char *const fixtureNames[] = {"", "Menlo-Regular", "Courier", "Kestrune-Missing-Font", "Helvetica"};

TEST(FontChecksGrid, EachFixtureFontsCellsDivideTheDefaultFrame)
{
    app_test::ensureApplication();
    for (const char *name : fixtureNames) {
        const QFont font = app::TerminalFonts::resolve(kit::TerminalFont{name, 20}, 14).regular;
        const app::FontMeasures measures = app::FontMeasures::of(font);
        const app::CellSize cell = app::TerminalGridMetrics::of(font, 1).cell();
        EXPECT_TRUE(app::verification::cellHoldsFont(cell, measures)) << name;
        const QSizeF exact(24 + 80 * cell.width, 8 + 24 * cell.height);
        EXPECT_EQ(defaultFrameGrid(exact, cell), (GridSize{80, 24})) << name;
        EXPECT_EQ(defaultFrameGrid(exact - QSizeF(0.5, 0.5), cell), (GridSize{79, 23})) << name;
        EXPECT_EQ(defaultFrameGrid(exact + QSizeF(cell.width - 0.5, 0), cell), (GridSize{80, 24})) << name;
    }
}

TEST(FontChecksGrid, ACellShorterThanTheFontFailsAndSoDoesNoWidth)
{
    const app::FontMeasures measures{10, 15.2, 4.1, 0};
    EXPECT_TRUE(app::verification::cellHoldsFont({10, 20}, measures));
    EXPECT_FALSE(app::verification::cellHoldsFont({10, 19.9}, measures));
    EXPECT_FALSE(app::verification::cellHoldsFont({0, 30}, measures));
}

TEST(FontChecksGroup, EveryCheckPassesInOrderAndTheDefaultSizeEndsAt16)
{
    double sizeAfter = 0;
    const app_test::CheckGroupReport report = app_test::runCheckGroup(
        [&sizeAfter](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            app::Task<> group = app::verification::fontChecks(model, check);
            co_await group;
            sizeAfter = model.fontSize();
        },
        2min);
    app_test::expectGroupPasses(report);
    std::vector<std::string> expected{"font picker offers installed fixed-width fonts"};
    for (const std::string name : fixtureNames) {
        expected.push_back("native font resolution: " +
                           (name.empty() ? std::string("System Monospaced") : name));
        for (const char *message :
             {"font metrics determine terminal grid: ", "saved font is independent of the app default: ",
              "font drawing preserves Unicode terminal text: ",
              "native selection follows saved font cell metrics: "})
            expected.push_back(message + name);
    }
    expected.emplace_back("saved font grid reaches the actual PTY size");
    EXPECT_EQ(report.passes, expected);
    EXPECT_EQ(sizeAfter, 16);
}

} // namespace
