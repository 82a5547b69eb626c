/*
 * The "forwarding-both" self-test: a forwarding-only profile with a both-family rule survives
 * Save, Load, a second model's reload and the sessions file; then local, SOCKS and remote rules,
 * each bound to the loopback addresses and to every interface of both families, are opened
 * through the real helper one case at a time, handed to the driver's probes by marker files and
 * stopped until the helper is reaped. Last, Restart of the final window must launch what that
 * window recorded rather than the draft, and the helper may leave no host-key trust behind.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/forwarding/forwarding_reports.h"
#include "app/verification/forwarding/forwarding_session.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/json_coding.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <chrono>
#include <set>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait listenerRounds{400, 20ms};
constexpr BoundedWait peerRounds{400, 20ms};
constexpr BoundedWait cleanupRounds{300, 20ms};
constexpr char invalidFixture[] = "Invalid both-family fixture";
constexpr char refusable[] = "remote-all";

const PrivateFixtureRefusals refusals{
    "Missing private both-family fixture",
    "Missing private both-family fixture",
    invalidFixture,
};

struct BothCase {
    const char *label;
    kit::ForwardingKind kind;
    kit::ForwardingBind bind;
};

using Kind = kit::ForwardingKind;
using Bind = kit::ForwardingBind;

const std::array<BothCase, 6> cases{{
    {"local-loop", Kind::local, Bind::loopbackBoth},
    {"local-all", Kind::local, Bind::allBoth},
    {"socks-loop", Kind::dynamic, Bind::loopbackBoth},
    {"socks-all", Kind::dynamic, Bind::allBoth},
    {"remote-loop", Kind::remote, Bind::loopbackBoth},
    {refusable, Kind::remote, Bind::allBoth},
}};

struct BothFixture {
    ForwardingServer server;
    std::vector<std::int64_t> ports;
    std::int64_t destinationPort = 0;
    std::filesystem::path folder;
};

bool validPorts(const std::vector<std::int64_t> &ports)
{
    const std::set<std::int64_t> distinct(ports.begin(), ports.end());
    return ports.size() == cases.size() && distinct.size() == ports.size() &&
           std::all_of(ports.begin(), ports.end(),
                       [](std::int64_t port) { return port >= 1 && port <= 65535; });
}

BothFixture readBothFixture()
{
    ForwardingFixture fixture = readForwardingFixture(refusals, invalidFixture);
    const kit::JsonObject fields = fixture.description.file.fields();
    BothFixture both{std::move(fixture.server), fields.required<std::vector<std::int64_t>>("ports"),
                     fields.required<std::int64_t>("destinationPort"), fixture.description.folder};
    require(validPorts(both.ports), invalidFixture);
    return both;
}

kit::PortForwarding caseRule(const BothFixture &fixture, std::size_t index)
{
    return {kit::Uuid::random(),  cases[index].kind, cases[index].bind,
            fixture.ports[index], "127.0.0.1",       fixture.destinationPort};
}

// True once the rule's listeners are reported, false for a refused remote rule.
Task<bool> bothFamilyListeners(TerminalWindowController &controller, kit::ForwardingKind kind)
{
    const TerminalSession &session = controller.workspace().session();
    for (int round = 0; round < listenerRounds.rounds; ++round) {
        require(!session.nativeRequests().hostKeyRequest(),
                "Both-family fixture unexpectedly asked for trust");
        answerLocalQuestion(controller, "Unexpected both-family credential request");
        if (const std::optional<bool> report = bothFamilyReport(session.eventLog().events(), kind))
            co_return *report;
        co_await sleepFor(listenerRounds.step);
    }
    throw kit::ProfileError("Both-family listeners did not become ready: " + sessionDiagnostics(session));
}

Task<> runCase(AppModel &model, const BothFixture &fixture, const kit::ConnectionProfile &profile,
               const BothCase &row)
{
    TerminalWindowController &controller = openForwardingWindow(model, profile, "Both-family launch failed");
    const bool accepted = co_await bothFamilyListeners(controller, row.kind);
    const std::string label = row.label;
    require(accepted || label == refusable, "Loopback both-family forwarding was refused");
    writeMarker(fixture.folder, label + "-ready", kit::Json{{"accepted", accepted}}.dump());
    require(co_await markerAppears(fixture.folder, label + "-checked", peerRounds),
            "Both-family peer probe failed: " + label);
    controller.workspace().session().stop();
    require(co_await helperReaped(controller), "Both-family helper not reaped");
    writeMarker(fixture.folder, label + "-stopped");
}

// Restart after the draft lost its rules: a new session, launched from the window's record.
Task<> restartCapturedProfile(AppModel &model)
{
    TerminalWindowController &controller = *model.terminalController();
    const QPointer<TerminalSession> before = &controller.workspace().session();
    const std::optional<kit::ConnectionProfile> recorded = controller.workspace().profile;
    model.updateDraft([](kit::ConnectionProfile &draft) { draft = withForwardings(std::move(draft), {}); });
    model.reconnect();
    require(&controller.workspace().session() != before.data() && controller.workspace().profile == recorded,
            "Restart replaced captured both-family choices");
    co_await bothFamilyListeners(controller, kit::ForwardingKind::remote);
    controller.workspace().session().stop();
    const bool reaped = co_await helperReaped(controller, false);
    require(reaped && sshTrustUntouched(model), "Both-family restart leaked a helper or changed trust");
}

Task<> bothForwardingRun(AppModel &model)
{
    const BothFixture fixture = readBothFixture();
    kit::ConnectionProfile profile =
        withForwardings(forwardingProfile("Both-family fixture", fixture.server), {caseRule(fixture, 0)});
    require(survivesPersistence(model, profile), "Both-family Save/Load/reload/archive failed");
    for (std::size_t index = 0; index < cases.size(); ++index) {
        if (index > 0)
            profile = withForwardings(std::move(profile), {caseRule(fixture, index)});
        co_await runCase(model, fixture, profile, cases[index]);
    }
    require(co_await markerAppears(fixture.folder, "all-peer-checks-done", cleanupRounds),
            "Both-family peer cleanup did not finish");
    co_await restartCapturedProfile(model);
    printLine(
        "PASS both-family Save/Load/reload/archive, actual local/SOCKS/remote peer workflows and captured "
        "Restart; trust remains unchanged");
    model.disconnectAll();
}

} // namespace

Task<> bothForwardingSelftest(AppModel &model, bool)
{
    co_await concludeSnapshotScenario(model, bothForwardingRun(model), "SELFTEST PASS");
}

} // namespace app::verification
