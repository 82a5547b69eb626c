/*
 * The picture suites' shared pieces (snapshot_passes.h).
 */
#include "app/verification/core/snapshot_passes.h"

#include "app/tasks/task_sleeps.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/window_capture_routine.h"

#include "kit/files/posix_file.h"

#include <QPointer>
#include <QWidget>

#include <system_error>

namespace app::verification {

std::string snapshotImagePath(const std::string &directory, std::string_view stem, Appearance appearance)
{
    return directory + "/" + std::string(stem) + "-" + std::string(appearanceName(appearance)) + ".png";
}

Task<> captureAppearancePair(QWidget *window, std::string directory, std::string stem, PairCapture how,
                             WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    const QPointer<QWidget> target = window;
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        if (how.keyAndSettle) {
            if (target)
                makeKeyAndFront(*target);
            Task<> settle = sleep(*how.keyAndSettle);
            co_await settle;
        }
        Task<> captured =
            capture(snapshotImagePath(directory, stem, appearance), target, how.requireFocus, sleep);
        co_await captured;
    }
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

Task<> runAppearancePasses(std::string directory, AppearancePass pass)
{
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        Task<> passing = pass(appearance);
        co_await passing;
    }
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
