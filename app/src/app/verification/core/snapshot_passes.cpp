/*
 * The picture suites' shared pieces (snapshot_passes.h).
 */
#include "app/verification/core/snapshot_passes.h"

#include "app/verification/core/run_output.h"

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

void finishSnapshots(std::string_view closingLine)
{
    printLine(closingLine);
    endRun(0);
}

} // namespace app::verification
