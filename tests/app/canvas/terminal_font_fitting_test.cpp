/*
 * Fitting a font to a cell size, on a made-up measuring rule and on DejaVu Sans Mono: the
 * largest fitting whole-pixel size, the smallest size, and when the unscaled font is kept.
 */
#include "../qt_application.h"

#include "app/canvas/terminal_font_fitting.h"
#include "app/canvas/terminal_fonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using app::CellSize;
using app::fittedFontSize;

// Cells of 0.6 x size rounded up to half pixels, 1.2 x size + 4 rounded up.
CellSize madeUpCell(double size) { return {std::ceil(2 * 0.6 * size) / 2, std::ceil(1.2 * size + 4)}; }

TEST(TerminalFontFitting, LargestSizeWhoseCellFits)
{
    struct Case {
        CellSize limit;
        double base;
        double fitted;
    };
    for (const Case c : {
             Case{{9, 21}, 14, 14}, // 14: 8.5 x 21 fits exactly and is the largest
             Case{{12, 28}, 14, 20}, // 20: 12 x 28; both width and height change, so it is taken
             Case{{8, 19}, 14, 12}, // the base does not fit: 12 gives 7.5 x 19
             Case{{8.5, 30}, 14, 14}, // 14 is the largest width; the height alone grows: keep 14
             Case{{0.5, 1}, 14, 1}, // nothing fits: the smallest size
             Case{{3, 9}, 14, 4}, // 4: 2.5 x 9
         }) {
        SCOPED_TRACE(testing::Message() << c.limit.width << " x " << c.limit.height);
        EXPECT_EQ(fittedFontSize(c.limit, c.base, madeUpCell), c.fitted);
    }
}

TEST(TerminalFontFitting, DejaVuSansMonoFitsTheCellOfItsOwnSize)
{
    app_test::ensureApplication();
    const QFont base = app::TerminalFonts::systemMonospaced(14, false);
    auto cellAt = [&base](double size) {
        return app::TerminalGridMetrics::of(app::TerminalFonts::atSize(base, size), 1).cell();
    };
    for (const double size : {8.0, 11.0, 16.0, 24.0}) {
        const CellSize cell = cellAt(size);
        const double fitted = fittedFontSize(cell, 14, cellAt);
        EXPECT_EQ(cellAt(fitted), cell) << size;
        const CellSize grown = cellAt(fitted + 1);
        EXPECT_TRUE(grown.width > cell.width || grown.height > cell.height) << size;
    }
}

} // namespace
