/*
 * The algorithm-warning fixture: the warning message a connection helper sends when the
 * negotiation chose an algorithm below the warning threshold, or kept a weak cached host key
 * (id 17, three paragraphs), and a fake helper that sends it after one typed character and
 * prints the decision it gets back as "WARNING_REPLY:<d>". No server is contacted and no
 * algorithm setting is read or written. Also its release and the wait for the sheet it raises.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/raised_sheet.h"
#include "app/verification/core/script_fixture.h"

#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

// The server every algorithm-warning scenario names; only ever shown.
inline constexpr std::string_view algorithmFixtureIdentity = "algorithm-fixture.example.com:22";
// What the fake helper prints as soon as it runs; plain terminal text, never a warning.
inline constexpr std::string_view algorithmFixtureReadyText = "TERMINAL_WARNING_TEXT";

// The warning payload: 252 bytes for a weak algorithm, 283 with `cached` (a weak cached host
// key).
std::string algorithmWarningPayload(bool cached);

// How a fake helper misbehaves, for the fail-closed checks.
struct AlgorithmFixtureFaults {
    // Its one write holds the frame twice.
    bool duplicate = false;
    // It closes the channel right after its frame and exits 0.
    bool channelLoss = false;
};

// The fake helper's script.
std::string algorithmWarningScript(AlgorithmFixtureFaults faults);

// The fake helper in a new terminal window, with native warnings only when `allowed` (and no
// other native request), once it has printed its ready text or 200 polls went by. Throws the
// launch's error, or ProfileError "Missing warning fixture window".
Task<ScriptFixture> algorithmWarningFixture(AppModel &model, bool cached, AlgorithmFixtureFaults faults,
                                            bool allowed, WaitSleep sleep = {});

// One "P" typed into the fixture's session, then its window's warning sheet after at most 200
// polls 20 ms apart; ProfileError "Native algorithm warning missing" when none shows.
Task<RaisedSheet> releaseAlgorithmWarning(ScriptFixture fixture, WaitSleep sleep = {});

// A well-behaved fixture of the kind, released, with its sheet; throws as both steps do.
Task<RaisedSheet> raiseAlgorithmWarning(AppModel &model, bool cached, WaitSleep sleep = {});

} // namespace verification
} // namespace app
