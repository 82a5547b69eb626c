/*
 * The decoy draft of the restart scenarios: put in the configuration draft before a Restart,
 * which must reopen the window's recorded destination and never this one.
 */
#pragma once

#include "kit/records/connection_profile.h"

namespace app::verification {

// Under the top-level domain that is reserved for names that never resolve.
inline constexpr char decoyHost[] = "restart-decoy.invalid";

// A new id, no name, kind SSH to decoyHost on the kind's port, no user name or key, baud 9600.
kit::ConnectionProfile decoyDraft();

} // namespace app::verification
