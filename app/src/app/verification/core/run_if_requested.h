/*
 * The self-verification mode's entry from the configuration window: ContentView calls
 * runIfRequested each time its content comes on screen. In normal use it returns at once. The
 * decision is a pure function of the environment and the launch arguments (decideActivation);
 * an accepted run is one task on the main thread that waits, then runs one suite.
 */
#pragma once

#include "app/appearance/appearance.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

class AppModel;

namespace verification {

using Environment = std::map<std::string, std::string>;

// The refusal on standard error, for every start the gate turns away.
inline constexpr char refusalLine[] = "Refusing verification without an APP_STORE in /tmp.";

struct Activation {
    // APP_APPEARANCE "light" or "dark" with APP_STORE present: applied on every call.
    std::optional<Appearance> appearance;
    // "--selftest" or APP_SNAPSHOT asked for a run.
    bool requested = false;
    // APP_STORE fails the private-path rule.
    bool refused = false;
    // The data folder that must be private when it exists (APP_STORE's folder).
    std::filesystem::path dataFolder;
    // The output folder of a snapshot run (APP_SNAPSHOT, possibly empty).
    std::optional<std::string> snapshotDirectory;
    // APP_SELFTEST_SUITE, consulted when there is no snapshot directory.
    std::optional<std::string> selftestSuite;
    bool waitForActive = false;
    // APP_VERIFY_READY_FILE when it passes the private-path rule; ignored otherwise.
    std::optional<std::filesystem::path> readyFile;
};

Environment processEnvironment();

// What a call decides from the environment snapshot and the launch arguments; reads nothing else.
Activation decideActivation(const Environment &environment, const std::vector<std::string> &arguments);

// Whether an accepted request is turned away: the textual refusal, or a data folder that is
// there but not private.
bool isRefused(const Activation &activation);

// Whether this process was started for a verification run ("--selftest" or APP_SNAPSHOT), with or
// without a store it may use.
bool verificationRequested();

// Starts the one verification run when it was requested and none has started yet; re-applies
// the appearance override on every call. A refused start ends the process with status 1.
void runIfRequested(AppModel &model);

} // namespace verification
} // namespace app
