/*
 * The manual rekey scenario's fixture: the loopback server's port, the key the account "test"
 * logs in with and the host-key fingerprint the sessions pin, from the description the outside
 * driver leaves in a private host-key folder, judged before anything is saved or opened.
 */
#pragma once

#include "app/verification/core/login_fixture.h"

namespace app::verification {

inline constexpr char missingManualRekeyFixture[] = "Missing private manual rekey fixture";
inline constexpr char invalidManualRekeyFixture[] = "Invalid manual rekey fixture";

using ManualRekeyFixture = LoginFixture;

// From the file APP_CONNECTION_FIXTURE_INFO names, resolved first: "Missing private manual
// rekey fixture" without the variable or outside a private folder of the host-key prefix;
// "Invalid manual rekey fixture" for no regular file, one over 64 KiB, a port outside 1 to 65535
// or a key that does not lie in the fixture's folder; a missing or mistyped key and unreadable
// or non-JSON files with their own errors.
ManualRekeyFixture readManualRekeyFixture();

} // namespace app::verification
