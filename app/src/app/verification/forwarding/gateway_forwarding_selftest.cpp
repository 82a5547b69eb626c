/*
 * The "gateway-forwarding" self-test: one local rule on the fixture's source port, bound to the
 * loopback address or to every interface of IPv4 (and of IPv6 when asked), each case opened as
 * a forwarding-only session through the real helper. The driver probes each listener once the
 * case's "-ready" marker is there and answers with "-checked"; the session is then stopped, its
 * helper reaped and "-stopped" written.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/forwarding/forwarding_reports.h"
#include "app/verification/forwarding/forwarding_session.h"
#include "app/window/terminal_window_controller.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait listenerRounds{300, 20ms};
constexpr BoundedWait peerRounds{300, 20ms};

const PrivateFixtureRefusals refusals{
    "Missing private gateway fixture",
    "Missing private gateway fixture",
    "Invalid gateway fixture",
};

struct GatewayFixture {
    ForwardingServer server;
    std::int64_t sourcePort = 0;
    std::int64_t destinationPort = 0;
    std::filesystem::path folder;
};

GatewayFixture readGatewayFixture()
{
    ForwardingFixture fixture = readForwardingFixture(refusals, "Gateway fixture key must stay private");
    const kit::JsonObject fields = fixture.description.file.fields();
    return {std::move(fixture.server), fields.required<std::int64_t>("sourcePort"),
            fields.required<std::int64_t>("destinationPort"), fixture.description.folder};
}

bool switchedOn(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && std::string_view(value) == "1";
}

Task<> listenerWait(TerminalWindowController &controller, std::int64_t port)
{
    const TerminalSession &session = controller.workspace().session();
    for (int round = 0; round < listenerRounds.rounds; ++round) {
        if (localListenerStarted(session.eventLog().events(), port))
            break;
        answerLocalQuestion(controller, "Unexpected gateway fixture credential request");
        co_await sleepFor(listenerRounds.step);
    }
    require(session.isRunning() && !session.nativeRequests().hostKeyRequest() &&
                localListenerStarted(session.eventLog().events(), port),
            "Gateway fixture listener did not start: " + sessionDiagnostics(session));
}

Task<> runCase(AppModel &model, const GatewayFixture &fixture, const kit::ConnectionProfile &profile,
               kit::PortForwarding rule, const GatewayCase &row)
{
    rule.bind = row.bind;
    TerminalWindowController &controller =
        openForwardingWindow(model, withForwardings(profile, {rule}), "Gateway fixture did not launch");
    co_await listenerWait(controller, fixture.sourcePort);
    const std::string label = row.label;
    writeMarker(fixture.folder, label + "-ready");
    require(co_await markerAppears(fixture.folder, label + "-checked", peerRounds),
            "Gateway peer probe did not complete");
    controller.workspace().session().stop();
    require(co_await helperReaped(controller), "Gateway fixture helper not reaped");
    writeMarker(fixture.folder, label + "-stopped");
}

Task<> gatewayForwardingRun(AppModel &model)
{
    const GatewayFixture fixture = readGatewayFixture();
    const kit::ConnectionProfile profile = forwardingProfile("Gateway listener fixture", fixture.server);
    kit::PortForwarding rule;
    rule.kind = kit::ForwardingKind::local;
    rule.sourcePort = fixture.sourcePort;
    rule.destinationHost = "127.0.0.1";
    rule.destinationPort = fixture.destinationPort;
    for (const GatewayCase &row :
         gatewayCases(switchedOn("APP_GATEWAY_IPV6"), switchedOn("APP_GATEWAY_IPV6_ONLY")))
        co_await runCase(model, fixture, profile, rule, row);
    printLine("PASS native selected peer/family checks and helper cleanup");
    model.disconnectAll();
}

} // namespace

Task<> gatewayForwardingSelftest(AppModel &model, bool)
{
    co_await concludeSnapshotScenario(model, gatewayForwardingRun(model), "SELFTEST PASS");
}

} // namespace app::verification
