/*
 * The settled capture pair of a review's conversion report: for light then dark, the appearance
 * set and given time to draw, the report found again in the remembered sheet, scrolled and
 * given time again, then the sheet captured. The read-only review suites take every picture of a
 * scrolled report this way.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/verification/windowsimport/report_scroll.h"

#include <QPointer>

#include <functional>
#include <string>

class QDialog;

namespace app::verification {

struct SettledReport {
    int offset = 0; // pixels below the report's top
    std::string lost; // the ProfileError when the sheet no longer holds a usable report
    // Told where each scroll went, before its capture; may be empty.
    std::function<void(const ReportScroll &)> scrolled = {};
};

// Per appearance: 0.2 s after the change, 0.1 s after the scroll, then the capture to
// snapshotImagePath(directory, stem, appearance), focus not required. The dark appearance stays.
Task<> captureSettledReport(QPointer<QDialog> sheet, std::string directory, std::string stem,
                            SettledReport report, WaitSleep sleep);

} // namespace app::verification
