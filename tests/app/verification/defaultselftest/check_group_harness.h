/*
 * The check-group harness: runs one check group (or a phase written as one) alone, with a model
 * of its own in a private APP_STORE world (ModelEnvironment), drives the group's coroutine to its
 * end on the event loop and records every sentence it reports through a recording Check.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace app {
class AppModel;
}

namespace app_test {

// A group reports only through `check`, returns when it is done and may throw.
using CheckGroup = std::function<app::Task<>(app::AppModel &model, const app::verification::Check &check)>;

struct CheckGroupReport {
    std::vector<std::string> passes;
    std::vector<std::string> failures;
    // The message of the exception that ended the group.
    std::optional<std::string> thrown;
    // False when the group was still running at the deadline.
    bool finished = false;
};

CheckGroupReport runCheckGroup(const CheckGroup &group,
                               std::chrono::milliseconds deadline = std::chrono::minutes(5));

// The same, with the group run on a model of its own whose connection helper lies in
// `helperFolder` (a fake one, say).
CheckGroupReport runCheckGroupWithHelper(const CheckGroup &group, std::filesystem::path helperFolder,
                                         std::chrono::milliseconds deadline = std::chrono::minutes(1));

// The report with what the group left behind: its terminal windows and running sessions.
struct CheckGroupLeftovers {
    CheckGroupReport report;
    std::size_t windows = 0;
    std::size_t running = 0;
};

CheckGroupLeftovers runCheckGroupCountingLeftovers(const CheckGroup &group);

// The same on the model of a whole application whose configuration window is shown, for a group
// that types into that window.
CheckGroupLeftovers runCheckGroupInApplication(const CheckGroup &group,
                                               std::chrono::milliseconds deadline = std::chrono::minutes(1));

// One test failure per FAIL sentence, one for a thrown error with its message, and one for a
// group that did not finish.
void expectGroupPasses(const CheckGroupReport &report);

// The group run as runCheckGroup runs it, with `filter` installed on the application for the
// length of the run: a planted fault.
CheckGroupReport runCheckGroupUnder(const CheckGroup &group, QObject &filter);

// Exactly `failing` failed, every other sentence of `all` passed in its order, and the group
// went on to finish without throwing.
void expectOnlyFailing(const CheckGroupReport &report, const std::vector<std::string> &all,
                       const std::vector<std::string> &failing);

} // namespace app_test
