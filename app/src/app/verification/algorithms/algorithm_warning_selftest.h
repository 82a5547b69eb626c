/*
 * The "algorithm-warnings" self-test: the algorithm-warning checks, then the live checks when
 * APP_ALGORITHM_FIXTURE_INFO is set (even empty), in the frame every sheet self-test shares
 * (core/sheet_selftest.h). And the "algorithm-audit" self-test, left to a person at the
 * machine: one cached-key warning from the fake helper, "AUDIT ready: disposable cached-key
 * warning; Escape cancels", then up to 600 s for the person to cancel it; it passes only when
 * the helper heard Cancel and has ended. Never run unattended.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/verification/core/sheet_selftest.h"

namespace app::verification {

// The two groups as this build has them.
SheetSelftestGroups algorithmWarningGroups();

// The audit without ending the process: its lines, every session stopped, then its exit status.
// Pauses go through `sleep`, the person's wait included.
Task<int> runAlgorithmWarningAudit(AppModel &model, WaitSleep sleep = {});

} // namespace app::verification
