/*
 * The profiles of the transfer scenarios: the loopback profile, SSH to the fixture's server on
 * 127.0.0.1 with the fixture's key and no agent at all (so the helper logs in with that key
 * alone), and the decoy draft, which a Restart must ignore, on a host that can never resolve.
 */
#pragma once

#include "app/verification/core/fixture_constants.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app::verification {

// Under the top-level domain that is reserved for names that never resolve.
inline constexpr char decoyHost[] = "transfer-decoy.invalid";

// What a scenario changes of the loopback profile.
struct LoopbackChoices {
    bool compression = false; // on, or the helper's default
    std::string name;
    std::string username = kFixtureUser;
};

struct TransferFixture;

// A new id, kind SSH, host 127.0.0.1 at the fixture's port, the fixture's key path (empty when
// the scenario reads none), baud 9600, agent authentication disabled, every other option at
// its default.
kit::ConnectionProfile loopbackProfile(const TransferFixture &fixture, LoopbackChoices choices = {});

// A new id, no name, kind SSH to decoyHost on the kind's port, no user name or key, baud 9600.
kit::ConnectionProfile decoyDraft();

} // namespace app::verification
