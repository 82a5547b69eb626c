/*
 * The profiles the prefer-known connecting phases derive from the scenario profile (or take from
 * the Windows import in its place), and the helper's stored Default Settings they launch under:
 * the policy and the pins set or left to the helper, the weak-cached order, the placeholder pin.
 */
#pragma once

#include "app/verification/hostkeys/policy_scenario.h"

#include "kit/records/connection_profile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

// "SHA256:" and 43 "A": a well-formed pin (32 zero bytes) that names no fixture key.
std::string placeholderPin();

// "Present=1", then "PreferKnownHostKeys=" and 1 or 0, each line ended by a line feed.
std::string preferKnownDefaults(bool enabled);

// Ed25519 alone above the warning marker, then RSA (the cached type) and the rest.
std::vector<std::string> weakCachedHostKeyOrder();

// The profile with its policy and its pins replaced; none leaves each to the helper.
kit::ConnectionProfile withPolicyAndPins(kit::ConnectionProfile profile, std::optional<bool> policy,
                                         std::optional<std::string> pins);

// The profile unpinned, with the weak-cached order; the policy stays.
kit::ConnectionProfile weakCachedProfile(kit::ConnectionProfile profile);

// The imported session by name in the Windows modes, `built` otherwise; a missing session is
// ProfileError "Missing imported session <name>", so a run never goes on with a made-up profile.
kit::ConnectionProfile preferKnownVariant(kit::ConnectionProfile built, const ImportedProfiles &imported,
                                          bool windows, std::string_view session);

} // namespace app::verification
