/*
 * A run of simple cells as one glyph run: the font's own glyphs, one per cell on the cell grid,
 * spaces left out, and the regular and bold faces kept apart.
 */
#include "../qt_application.h"

#include "app/canvas/ascii_glyphs.h"
#include "app/canvas/terminal_fonts.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace {

TEST(AsciiGlyphs, OneGlyphPerCellOnTheGridWithSpacesLeftOut)
{
    app_test::ensureApplication();
    const auto fonts = app::TerminalFonts::resolve(kit::TerminalFont{"DejaVuSansMono", 14}, 14);
    ASSERT_FALSE(fonts.warning) << "DejaVu Sans Mono is not installed (scripts/setup installs it)";
    app::AsciiGlyphs glyphs;
    const std::optional<QGlyphRun> run = glyphs.run("ab  c~", fonts.regular, false, 9.5);
    ASSERT_TRUE(run);
    const double ascent = QFontMetricsF(fonts.regular).ascent();
    EXPECT_EQ(run->positions(), (QList<QPointF>{{0, ascent}, {9.5, ascent}, {38, ascent}, {47.5, ascent}}));
    EXPECT_EQ(run->glyphIndexes(), QRawFont::fromFont(fonts.regular).glyphIndexesForString("abc~"));

    const std::optional<QGlyphRun> bold = glyphs.run("ab", fonts.bold, true, 9.5);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->rawFont().styleName(), QRawFont::fromFont(fonts.bold).styleName());
    EXPECT_NE(bold->rawFont().styleName(), run->rawFont().styleName());
    EXPECT_TRUE(glyphs.run("    ", fonts.regular, false, 9.5)->glyphIndexes().isEmpty());
}

} // namespace
