/*
 * The composition-rendering run in this process: every combination passes with two equal
 * counts and writes its eight probe images into a folder it makes; the terminal stays dark behind the band
 * in the light appearance (so the light count comes from the marked text alone); the result
 * line's form; a canvas drawn without marked text stays far below the threshold.
 */
#include "../../qt_application.h"
#include "../../../kit/kit_test_support.h"

#include "app/verification/core/marked_text.h"
#include "app/verification/defaultselftest/composition_rendering.h"

#include <gtest/gtest.h>

#include <QColor>

#include <filesystem>

namespace {

using namespace app::verification;
using app::Appearance;

class CompositionRendering : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void TearDown() override { app::setApplicationAppearance(Appearance::light); }
};

TEST_F(CompositionRendering, EveryCombinationPassesAndWritesItsEightProbes)
{
    kit_test::TemporaryFolder folder;
    const std::filesystem::path probes = folder.path() / "made" / "probes";
    std::vector<std::string> lines;
    const CompositionRun run = renderColdCompositions(
        probes, [&](const CombinationResult &result) { lines.push_back(combinationLine(result)); });
    EXPECT_EQ(run.failures, 0);
    ASSERT_EQ(run.results.size(), 4u);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("PASS cold composition pixels light 14.0 pt, first/second draw: ["))
        << lines[0];
    EXPECT_TRUE(lines[3].starts_with("PASS cold composition pixels dark 18.0 pt")) << lines[3];
    for (const CombinationResult &result : run.results) {
        ASSERT_EQ(result.counts.size(), 2u);
        EXPECT_GE(result.counts[0], passingLightPixels);
        EXPECT_EQ(result.counts[0], result.counts[1]); // the first draw is already complete
    }
    std::vector<std::string> written;
    for (const auto &entry : std::filesystem::directory_iterator(probes))
        written.push_back(entry.path().filename().string());
    std::ranges::sort(written);
    EXPECT_EQ(written,
              (std::vector<std::string>{"composition-dark-14-0.png", "composition-dark-14-1.png",
                                        "composition-dark-18-0.png", "composition-dark-18-1.png",
                                        "composition-light-14-0.png", "composition-light-14-1.png",
                                        "composition-light-18-0.png", "composition-light-18-1.png"}));
    const QImage first(QString::fromStdString((probes / "composition-light-14-0.png").string()));
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first.width() * 240, first.height() * 800); // the canvas at the screen's ratio
}

TEST_F(CompositionRendering, TheLightAppearanceKeepsTheTerminalDarkBehindTheBand)
{
    app::setApplicationAppearance(Appearance::light);
    const ColdDraws bare = drawColdCanvas(14, QString());
    ASSERT_EQ(bare.images.size(), 2u);
    for (const QImage &image : bare.images) {
        const ProbeBand band = bare.bandIn(image);
        // The fixture's text is on the first row; the band's row holds only the cursor.
        EXPECT_EQ(lightPixelsInBand(image, band), 0);
        const QColor behind = image.pixelColor(band.columnLimit - 1, band.firstRow).toRgb();
        EXPECT_EQ(behind, QColor(0, 0, 0)) << behind.name().toStdString();
    }
    const ColdDraws marked = drawColdCanvas(14, sampleMarkedText());
    ASSERT_EQ(marked.images.size(), 2u);
    EXPECT_GE(lightPixelsInBand(marked.images[0], marked.bandIn(marked.images[0])), passingLightPixels);
}

TEST_F(CompositionRendering, ALineWithAMissingDrawFails)
{
    const CombinationResult short_{Appearance::dark, 18, {30}};
    EXPECT_FALSE(short_.passed());
    EXPECT_EQ(combinationLine(short_), "FAIL cold composition pixels dark 18.0 pt, first/second draw: [30]");
    const CombinationResult dim{Appearance::light, 14, {21, 20}};
    EXPECT_EQ(combinationLine(dim),
              "FAIL cold composition pixels light 14.0 pt, first/second draw: [21, 20]");
    EXPECT_EQ(probeImagePath("/tmp/p", Appearance::light, 14, 0), "/tmp/p/composition-light-14-0.png");
}

} // namespace
