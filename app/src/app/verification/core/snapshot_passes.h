/*
 * What the picture suites share: their two appearance passes (light first, whatever the run
 * started with), the image path of a capture, the output folder made once before the first
 * pass, and the closing line with the end of the run.
 */
#pragma once

#include "app/appearance/appearance.h"

#include <array>
#include <string>
#include <string_view>

namespace app::verification {

inline constexpr std::array<Appearance, 2> snapshotPasses{Appearance::light, Appearance::dark};

// directory + "/" + stem + "-" + the appearance's name + ".png", the directory as given.
std::string snapshotImagePath(const std::string &directory, std::string_view stem, Appearance appearance);

// Made with its parents (0700); a folder that cannot be made fails at the first capture.
void makeSnapshotFolder(const std::string &directory);

// The closing line, then the end of the run with status 0.
[[noreturn]] void finishSnapshots(std::string_view closingLine);

} // namespace app::verification
