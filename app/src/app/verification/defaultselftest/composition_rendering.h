/*
 * The "composition-rendering" self-test: marked text of an input method must be painted on the
 * very first draw of a fresh terminal canvas. In each appearance (light, then dark) and at 14
 * and 18 points, a canvas that was never shown gets the fixture text and the cold marked text,
 * is drawn twice into an image at the screen's pixel ratio, and each draw must hold at least
 * 21 light pixels in the composition's band (composition_probe.h). Probe images go to
 * APP_RENDER_PROBE_DIR when it is set. One line per combination, then "SELFTEST PASS" or
 * "SELFTEST FAIL" and the end of the run.
 */
#pragma once

#include "app/appearance/appearance.h"
#include "app/tasks/task.h"
#include "app/verification/defaultselftest/composition_probe.h"

#include <QImage>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

class AppModel;

namespace verification {

inline constexpr int passingLightPixels = 21;
inline constexpr int drawsPerCombination = 2;

// The draws of one fresh canvas at a font size, in the current appearance, with `marked` as
// its composition (none when empty). The images stop at the first draw that gave none.
struct ColdDraws {
    std::vector<QImage> images;
    double top = 0; // the composition's top edge, in points
    double cellHeight = 0;
    double boundsHeight = 0;
    // The composition's band in one of the images, at its pixels per point.
    ProbeBand bandIn(const QImage &image) const;
};
ColdDraws drawColdCanvas(double fontSize, const QString &marked);

struct CombinationResult {
    Appearance appearance = Appearance::light;
    double fontSize = 0;
    std::vector<int> counts; // light pixels per draw
    bool passed() const;
};

// "PASS cold composition pixels light 14.0 pt, first/second draw: [83, 83]"
std::string combinationLine(const CombinationResult &result);

// "<folder>/composition-<appearance>-<points>-<draw>.png"
std::filesystem::path probeImagePath(const std::filesystem::path &folder, Appearance appearance,
                                     double fontSize, int draw);

struct CompositionRun {
    std::vector<CombinationResult> results;
    int failures = 0;
};

// The four combinations in order, each reported as it ends; the appearance is left dark.
// Probe images are written into `probeFolder` (made with its parents, 0700) when one is given;
// nothing there fails the run.
CompositionRun renderColdCompositions(const std::optional<std::filesystem::path> &probeFolder,
                                      const std::function<void(const CombinationResult &)> &ended = {});

} // namespace verification
} // namespace app
