/*
 * The frame of a family's sheet self-test: its sheet check group, then its live group when the
 * family's fixture variable is set (even empty), with a report that writes no trace line. A
 * group that throws counts as one failure with its description (and a throw of the sheet group
 * skips the live one); a group this build lacks throws "not implemented: <group>". Then every
 * terminal window's session is stopped and "SELFTEST PASS" or "SELFTEST FAIL" printed.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

class SelftestReport;

using SelftestGroup = Task<> (*)(AppModel &model, const Check &check);

// A family's two groups with the names a missing one is reported by; the runs are replaceable
// so the frame can be tried on groups of a test's own.
struct SheetSelftestGroups {
    SelftestGroup checks = nullptr;
    std::string checksName;
    // Absent while this build lacks it.
    SelftestGroup live = nullptr;
    std::string liveName;
    // The environment variable whose presence runs the live group; empty for a family that has
    // no live group.
    std::string liveVariable;
};

// The run without ending the process: answers its exit status, after the last line.
Task<int> runSheetSelftest(AppModel &model, SelftestReport &report, SheetSelftestGroups groups);

// The run on the standard output, then the end of the process with its status.
Task<> sheetSelftest(AppModel &model, SheetSelftestGroups groups);

} // namespace verification
} // namespace app
