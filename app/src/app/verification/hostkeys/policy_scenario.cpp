/*
 * The policy scenarios' modes and page drafts (policy_scenario.h).
 */
#include "app/verification/hostkeys/policy_scenario.h"

#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_suites.h"

namespace app::verification {

namespace {

kit::ConnectionProfile plainDraft(const PolicyPageRow &row, PolicyField policy, kit::ConnectionProfile draft)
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

kit::ConnectionProfile policyProfile(std::string name, const PinFixture &fixture, std::string_view marker,
                                     AlgorithmOrderField orderField, std::vector<std::string> order,
                                     PolicyField policy)
{
    kit::ConnectionProfile profile = pinnedDataRekeyProfile(std::move(name), fixture, marker);
    kit::ConnectionOptions options = profile.connectionOptions();
    options.*orderField = std::move(order);
    options.*policy = true;
    profile.setConnectionOptions(std::move(options));
    return profile;
}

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

std::vector<DraftState> policyPageStates(std::span<const PolicyPageRow> rows, PolicyField policy,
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
