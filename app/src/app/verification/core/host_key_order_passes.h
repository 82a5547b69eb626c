/*
 * What the two host-key order scenarios (the built profile's and the Windows import's) prove
 * alike, each phase taking the profile it launches: every host-key algorithm below the warn
 * marker raises the weak-algorithm sheet and still the ordinary RSA question after Continue
 * Once; a profile without an order of its own takes the helper's stored one and is asked about
 * its Ed25519 key; a pin that matches nothing is refused by the helper itself.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {
class AppModel;
}

namespace kit {
struct SSHHostKeyRequest;
}

namespace app::verification {

// "Present=1", then "HostKey=" and ed25519 before the other stock identifiers, each line ended
// by a line feed.
std::string backendHostKeySettings();

// "Inherited HostKey request algorithm=<algorithm, or none> alert=<true|false>".
std::string inheritedRequestLine(const kit::SSHHostKeyRequest *request, bool alert);

// `warned` launched ("Warning launch failed"), its weak-algorithm sheet checked ("Native Host-key
// warning missing") and captured focused as directory/host-key-warning-<appearance>.png, Continue
// Once, then the ordinary question about an rsa key ("Weak host-key warning bypassed ordinary
// verification") answered Connect Once, the session waited for to `marker` and its end, and the
// record and trust unchanged ("Host-key warning changed preferences/trust").
Task<> continueWeakHostKeyOrder(AppModel &model, kit::ConnectionProfile warned, std::string directory,
                                std::string marker, WaitSleep sleep = {});

// The helper's stored Default Settings written with backendHostKeySettings, `missing` launched
// ("Inherited host-key launch failed"), the question awaited and reported by
// inheritedRequestLine, then it must name ed25519 ("Backend order not inherited or ordinary trust
// missing"), answered Connect Once and waited for to `marker` and its end.
Task<> inheritStoredHostKeyOrder(AppModel &model, kit::ConnectionProfile missing, std::string marker,
                                 WaitSleep sleep = {});

// refusedPinMismatch with "Pin mismatch launch failed", "Pin mismatch bypassed verification" and
// "Connect Once or pins changed trust".
Task<> refusedHostKeyPin(AppModel &model, kit::ConnectionProfile pinned, std::string marker,
                         WaitSleep sleep = {});

} // namespace app::verification
