/*
 * The settled report capture pair (settled_report_pair.h).
 */
#include "app/verification/windowsimport/settled_report_pair.h"

#include "app/appearance/appearance.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/window_capture_routine.h"

#include <QDialog>
#include <QScrollArea>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr auto afterAppearance = 200ms;
constexpr auto afterScroll = 100ms;

} // namespace

Task<> captureSettledReport(QPointer<QDialog> sheet, std::string directory, std::string stem,
                            SettledReport report, WaitSleep sleep)
{
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        co_await sleep(afterAppearance);
        QScrollArea *area = reportScrollArea(sheet);
        require(area != nullptr, report.lost);
        const ReportScroll scroll = scrollReport(*area, report.offset);
        co_await sleep(afterScroll);
        if (report.scrolled)
            report.scrolled(scroll);
        Task<> captured = capture(snapshotImagePath(directory, stem, appearance), sheet, false, sleep);
        co_await captured;
    }
}

} // namespace app::verification
