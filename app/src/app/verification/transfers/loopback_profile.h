/*
 * The profiles of the transfer scenarios: the loopback profile, SSH to the fixture's server on
 * 127.0.0.1 with the fixture's key and no agent at all (so the helper logs in with that key
 * alone); the decoy draft every transfer scenario puts in the draft comes with it.
 */
#pragma once

#include "app/verification/core/decoy_draft.h"
#include "app/verification/core/fixture_constants.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app::verification {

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

} // namespace app::verification
