/*
 * The Tunnels page suites: "forwarding", three typed rules (local, remote and dynamic) through
 * Save and Load into a blank draft, then the page with them in both appearances with focus; and
 * "forwarding-both-layout", the page holding three both-family rules in both appearances.
 */
#include "app/application/app_model.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/forwarding/forwarding_session.h"

#include "kit/records/connection_profile.h"
#include "kit/records/port_forwarding.h"

#include <array>
#include <chrono>
#include <vector>

namespace app::verification {

namespace {

constexpr char tunnelsPage[] = "Connection/SSH/Tunnels";
// Stored only: nothing connects to either.
constexpr char placeholderHost[] = "tunnels.example.invalid";
constexpr char placeholderDestination[] = "database.example.invalid";

// A local, a remote and a dynamic rule, each bound as `binds` says, in that order. The dynamic
// rule keeps a destination too, stored and compared like any other field.
std::vector<kit::PortForwarding> tunnelRules(const std::array<kit::ForwardingBind, 3> &binds)
{
    using Kind = kit::ForwardingKind;
    return {
        {kit::Uuid::random(), Kind::local, binds[0], 8080, placeholderDestination, 5432},
        {kit::Uuid::random(), Kind::remote, binds[1], 9000, "localhost", 3000},
        {kit::Uuid::random(), Kind::dynamic, binds[2], 1080, "localhost", 80},
    };
}

kit::ConnectionProfile tunnelsProfile(std::string name, const std::array<kit::ForwardingBind, 3> &binds)
{
    return withForwardings(kit::ConnectionProfile(std::move(name), kit::ConnectionKind::ssh, placeholderHost,
                                                  std::nullopt, "", "", 9600),
                           tunnelRules(binds));
}

Task<> forwardingRun(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    using Bind = kit::ForwardingBind;
    const kit::ConnectionProfile profile =
        tunnelsProfile("Forwarding fixture", {Bind::loopbackIPv4, Bind::loopbackIPv4, Bind::loopbackIPv4});
    model.save(profile);
    model.setDraft(blankDraft());
    model.loadSelected();
    require(model.draft().connectionOptions().forwardings == profile.connectionOptions().forwardings,
            "Forwarding Save/Load failed");
    printLine("PASS native forwarding Save/Load retains all three typed rules");
    model.showConfiguration(false);
    model.setDraft(profile);
    model.setCategory(tunnelsPage);
    co_await captureAppearancePair(model.configurationWindow(), directory, "tunnels",
                                   {true, std::chrono::milliseconds(300)});
}

Task<> bothForwardingLayoutRun(AppModel &model, std::string directory)
{
    makeSnapshotFolder(directory);
    using Bind = kit::ForwardingBind;
    model.showConfiguration(true);
    model.setDraft(tunnelsProfile("", {Bind::loopbackBoth, Bind::allBoth, Bind::allBoth}));
    model.setCategory(tunnelsPage);
    co_await captureAppearancePair(model.configurationWindow(), directory, "both");
}

} // namespace

Task<> forwardingSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, forwardingRun(model, directory), "SNAPSHOT done " + directory);
}

Task<> bothForwardingSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, bothForwardingLayoutRun(model, directory),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
