/*
 * The picture suites' shared pieces (snapshot_passes.h).
 */
#include "app/verification/core/snapshot_passes.h"

#include "app/verification/core/run_output.h"
#include "app/verification/core/window_capture_routine.h"

#include "kit/files/posix_file.h"

#include <system_error>

namespace app::verification {

std::string snapshotImagePath(const std::string &directory, std::string_view stem, Appearance appearance)
{
    return directory + "/" + std::string(stem) + "-" + std::string(appearanceName(appearance)) + ".png";
}

void makeSnapshotFolder(const std::string &directory)
{
    try {
        kit::posix::createFolders(directory);
    } catch (const std::system_error &) {
        // The captures report it.
    }
}

Task<> captureAppearancePair(QWidget *window, std::string directory, std::string stem, WaitSleep sleep)
{
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        Task<> captured = capture(snapshotImagePath(directory, stem, appearance), window, false, sleep);
        co_await captured;
    }
}

void finishSnapshots(std::string_view closingLine)
{
    printLine(closingLine);
    endRun(0);
}

} // namespace app::verification
