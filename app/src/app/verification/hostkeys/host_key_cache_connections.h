/*
 * The connection phase of the cached host-key import's full run, after the import phase: real
 * sessions to the fixture's server that the imported trust must admit (Ed25519 first, ECDSA
 * first) with a data-triggered key re-exchange and the trust file untouched; Restart of the
 * first from its recorded profile while the draft carries a pin that matches no key; that pin
 * refusing the server outright; the conflicting RSA entry still raising the changed-key sheet,
 * whose Cancel ends the session; and the helper's own cache override, set in this process's
 * environment, never reaching the helper.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/verification/hostkeys/host_key_cache_import.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The helper's cache override that the launch must strip.
inline constexpr char hostKeyCacheOverride[] = "MORVASSHHOSTKEYS";

// "Imported trust": the fixture's server as "test" with its key alone (agent off), a remote
// command without a PTY that sends 96 KiB and then "TRUST_IMPORT_OK", a key re-exchange every
// 16 KiB and none by time, Ed25519 first, and a window that stays after the end.
kit::ConnectionProfile importedTrustProfile(const HostKeyCacheFixture &fixture);

// Runs the phase with the trust file holding `imported`, then stops every session. Throws
// ProfileError with the sentence of the first step that does not hold; sshSessionWait's and the
// files' errors unchanged.
Task<> checkImportedTrustConnections(AppModel &model, const HostKeyCacheScenario &state, std::string imported,
                                     WaitSleep sleep);

} // namespace verification
} // namespace app
