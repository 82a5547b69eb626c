/*
 * The "manual-rekey" suite in its two phases. The first opens two pinned SSH command sessions
 * through the real helper and proves the manual exchange end to end: capability, one pending
 * request, completion, ownership and draft isolation, traffic after it, refusal once ended, a
 * captured Restart with a fresh capability, the store and trust left alone, and the Event Log
 * captures. The second runs fake helpers for the states an exchange can fail in, shows that
 * local and serial sessions refuse, and captures the key-exchange page.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <QPointer>

#include <string>
#include <vector>

namespace app {

class AppModel;
class TerminalWindowController;

namespace verification {

// What the first phase hands on to the second.
struct ManualRekeyRun {
    AppModel *model = nullptr;
    std::string directory; // the snapshot folder
    // The two SSH windows and the profiles they were opened with, in order.
    std::vector<QPointer<TerminalWindowController>> windows;
    std::vector<kit::ConnectionProfile> profiles;
};

// The fixture, both sessions, every check of the first phase, its PASS line and the Event Log
// captures. Every failure throws with its sentence.
Task<> realSessionPhase(ManualRekeyRun &run);

// The four fake helpers, the local and serial refusals, the configuration captures, the PASS
// line and every session disconnected. Every failure throws with its sentence.
Task<> simulatedStatesPhase(ManualRekeyRun &run);

} // namespace verification
} // namespace app
