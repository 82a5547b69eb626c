/*
 * The policy scenarios' modes and page drafts (policy_scenario.h).
 */
#include "app/verification/hostkeys/policy_scenario.h"

#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_suites.h"

namespace app::verification {

namespace {

kit::ConnectionProfile plainDraft(const PolicyPageRow &row,
                                  std::optional<bool> kit::ConnectionOptions::*policy,
                                  kit::ConnectionProfile draft)
{
    draft.kind = row.kind;
    kit::ConnectionOptions options = draft.connectionOptions();
    options.*policy = row.value;
    if (row.unsetOrder)
        options.*row.unsetOrder = std::nullopt;
    draft.setConnectionOptions(std::move(options));
    return draft;
}

} // namespace

const kit::ConnectionProfile &importedSession(const ImportedProfiles &imported, std::string_view name)
{
    const auto found = imported.find(std::string(name));
    require(found != imported.end(), "Missing imported session " + std::string(name));
    return found->second;
}

PolicyModes policyModes(std::string_view target)
{
    const std::string value = snapshotSuiteValue().value_or("");
    return {snapshotModeFlag(target, "layoutOnly", value), snapshotModeFlag(target, "windows", value)};
}

std::vector<DraftState> policyPageStates(std::span<const PolicyPageRow> rows,
                                         std::optional<bool> kit::ConnectionOptions::*policy,
                                         const kit::ConnectionProfile &profile,
                                         const ImportedProfiles &imported, bool windows)
{
    std::vector<DraftState> states;
    for (const PolicyPageRow &row : rows)
        states.push_back({row.name, windows ? importedSession(imported, row.windowsSession)
                                            : plainDraft(row, policy, profile)});
    return states;
}

} // namespace app::verification
