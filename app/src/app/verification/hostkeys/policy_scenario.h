/*
 * What the two policy scenarios (prefer-known host keys, single DES) share: their modes, read
 * from the suite value by the rules of their snapshot target, their profile, and the drafts their
 * configuration page shows, one per state of the setting: the scenario's profile with the state's kind and
 * policy value (and, in the plain modes, an algorithm order left to the helper where the row
 * says so), or in the Windows modes the imported session the row names in its place.
 */
#pragma once

#include "app/verification/core/draft_state_captures.h"
#include "app/verification/core/pinned_fixture.h"

#include "kit/records/connection_options.h"
#include "kit/records/connection_profile.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

// From APP_SNAPSHOT_SUITE (empty when unset) by the target's "layoutOnly" and "windows" rules.
struct PolicyModes {
    bool layoutOnly = false;
    bool windows = false;
};

PolicyModes policyModes(std::string_view target);

using ImportedProfiles = std::map<std::string, kit::ConnectionProfile>;
using AlgorithmOrderField = std::optional<std::vector<std::string>> kit::ConnectionOptions::*;
using PolicyField = std::optional<bool> kit::ConnectionOptions::*;

// The scenario's profile: the pinned data re-key session to the fixture (core/data_rekey_session.h)
// with `order` in `orderField` and the policy on.
kit::ConnectionProfile policyProfile(std::string name, const PinFixture &fixture, std::string_view marker,
                                     AlgorithmOrderField orderField, std::vector<std::string> order,
                                     PolicyField policy);

// The imported session `name`; ProfileError "Missing imported session <name>" when the import
// lacks it.
const kit::ConnectionProfile &importedSession(const ImportedProfiles &imported, std::string_view name);

struct PolicyPageRow {
    const char *name;
    std::optional<bool> value; // none: the backend's default
    kit::ConnectionKind kind;
    const char *windowsSession;
    // Plain modes: this order unset too, so the page shows the backend's own.
    AlgorithmOrderField unsetOrder = nullptr;
};

// One draft per row, in row order. Windows: ProfileError "Missing imported session <name>" when
// the import lacks a session a row names.
std::vector<DraftState> policyPageStates(std::span<const PolicyPageRow> rows, PolicyField policy,
                                         const kit::ConnectionProfile &profile,
                                         const ImportedProfiles &imported, bool windows);

} // namespace app::verification
