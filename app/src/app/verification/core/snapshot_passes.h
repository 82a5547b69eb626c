/*
 * What the picture suites share: their two appearance passes (light first, whatever the run
 * started with), the image path of a capture, the pair of one window's captures in both, the
 * output folder made once before the first pass, and the closing line with the end of the run.
 */
#pragma once

#include "app/appearance/appearance.h"
#include "app/tasks/bounded_wait.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace app::verification {

inline constexpr std::array<Appearance, 2> snapshotPasses{Appearance::light, Appearance::dark};

// directory + "/" + stem + "-" + the appearance's name + ".png", the directory as given.
std::string snapshotImagePath(const std::string &directory, std::string_view stem, Appearance appearance);

// How each picture of a capture pair is taken.
struct PairCapture {
    bool requireFocus = false;
    // The window made key and front once the appearance changed, then this pause; none: the
    // capture follows the change at once.
    std::optional<std::chrono::milliseconds> keyAndSettle;
};

// For light, then dark: the application's appearance set, then `window` captured to
// snapshotImagePath(directory, stem, appearance). The dark appearance stays.
Task<> captureAppearancePair(QWidget *window, std::string directory, std::string stem, PairCapture how = {},
                             WaitSleep sleep = {});

// Made with its parents (0700); a folder that cannot be made fails at the first capture.
void makeSnapshotFolder(const std::string &directory);

// The closing line, then the end of the run with status 0.
[[noreturn]] void finishSnapshots(std::string_view closingLine);

// A suite of one pass per appearance: the folder made, `pass` awaited for light and then dark,
// then "SNAPSHOT done <directory>" and the end of the run with status 0.
using AppearancePass = std::function<Task<>(Appearance appearance)>;
Task<> runAppearancePasses(std::string directory, AppearancePass pass);

} // namespace app::verification
