/*
 * The snapshot suite table: 140 tests over the 149 keys of APP_SNAPSHOT_SUITE and 120
 * targets, each test with its fixed argument, and the settings gallery for no match. Matching
 * is exact and case-sensitive; the dispatch prints nothing and creates nothing, and a target
 * that this build lacks ends the run with "FAIL not implemented: <key>". Targets reached by
 * several keys read their mode from the variable again (snapshot_modes.h).
 */
#pragma once

#include "app/verification/core/selftest_suites.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

using SnapshotRun = Task<> (*)(AppModel &model, const std::string &directory, bool argument);

struct SnapshotTest {
    // One key, or the keys of the four tests that hold several.
    std::vector<std::string_view> keys;
    std::string_view target;
    std::optional<FixedArgument> argument;
    // Absent while this build lacks the target.
    SnapshotRun run = nullptr;
};

std::span<const SnapshotTest> snapshotTests();
// What runs when no test matches.
const SnapshotTest &settingsGallery();

// The first test with a key equal to `value`, or the gallery; an absent value matches none.
const SnapshotTest &snapshotTestFor(const std::optional<std::string> &value);

// APP_SNAPSHOT_SUITE as the process environment holds it now.
std::optional<std::string> snapshotSuiteValue();

// The snapshot run: the target for the variable's value, with the output folder untouched.
Task<> snapshots(AppModel &model, const std::string &directory);

} // namespace verification
} // namespace app
