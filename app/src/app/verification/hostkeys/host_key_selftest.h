/*
 * The "host-keys" self-test: the host-key checks, then the live host-key checks when
 * APP_HOSTKEY_FIXTURE_INFO is set (even empty), each with a report that writes no trace line.
 * A group that throws counts as one failure with its description (and a throw of the first
 * skips the live checks); a group this build lacks throws "not implemented: <group>". Then
 * every terminal window's session is stopped and "SELFTEST PASS" or "SELFTEST FAIL" printed.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {

class AppModel;

namespace verification {

class SelftestReport;

using HostKeyGroup = Task<> (*)(AppModel &model, const Check &check);

// The groups the suite runs, replaceable so the frame can be tried on groups of a test's own.
struct HostKeyGroups {
    HostKeyGroup checks;
    // Absent while this build lacks it.
    HostKeyGroup live = nullptr;
};
HostKeyGroups hostKeyGroups();

// The run without ending the process: answers its exit status, after the last line.
Task<int> runHostKeySelftest(AppModel &model, SelftestReport &report, HostKeyGroups groups = hostKeyGroups());

} // namespace verification
} // namespace app
