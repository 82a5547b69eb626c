/*
 * The self-test suite table: the 44 keys of APP_SELFTEST_SUITE, each with the suite it runs and
 * the suite's fixed argument, and the default self-test for no match. A row whose suite this
 * build lacks ends the run with "FAIL not implemented: <key>". The run task (run_if_requested)
 * calls runSelftestSuite.
 */
#pragma once

#include "app/tasks/task.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

// A suite's fixed extra argument, such as pixels true.
struct FixedArgument {
    std::string_view name;
    bool value = false;
};

using SelftestRun = Task<> (*)(AppModel &model, bool argument);

struct SelftestSuite {
    std::string_view key;
    // The suite's name; two keys name one suite with different arguments.
    std::string_view suite;
    std::optional<FixedArgument> argument;
    // Absent while this build lacks the suite.
    SelftestRun run = nullptr;
};

std::span<const SelftestSuite> selftestSuites();
// What runs when no key matches.
const SelftestSuite &defaultSelftest();

// The row whose key equals `value` exactly (no trimming, same case), or the default self-test.
const SelftestSuite &selftestSuiteFor(const std::optional<std::string> &value);

// Runs the suite for `value`; one this build lacks ends the run as not implemented.
Task<> runSelftestSuite(AppModel &model, const std::optional<std::string> &value);

} // namespace verification
} // namespace app
