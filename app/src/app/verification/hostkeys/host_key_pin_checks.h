/*
 * The three connection groups of the pinned host-key scenario, each ending in one PASS line: a
 * matching pin among alternatives admits a real session that survives Save, Load, a fresh model
 * and Restart; the SFTP console and a binary upload use the same pins; and a decoy-only profile
 * is refused before authentication in terminal, console and transfer alike. Every transfer file
 * lives in the fixture folder, which the loopback server serves at the same paths.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"

#include "kit/records/connection_profile.h"

namespace app {
class AppModel;
}

namespace app::verification {

struct PinRun {
    AppModel &model;
    PinFixture fixture;
    std::string decoy;
    // The current profile; group 3 leaves the mismatched one here.
    kit::ConnectionProfile profile;
    WaitSleep sleep;
    // The Windows variant: the mismatched profile too is taken through a Windows export.
    bool windowsPins = false;
};

// The profile with its pins text replaced.
kit::ConnectionProfile withPins(kit::ConnectionProfile profile, std::string pins);

Task<> checkMatchingPin(PinRun &run);
Task<> checkPinnedSFTP(PinRun &run);
Task<> checkMismatchedPin(PinRun &run);

} // namespace app::verification
