/*
 * The two "connection-options" suites (core/suite_entries.h): the self-test, which runs the
 * check group and, when APP_CONNECTION_FIXTURE_INFO is set, the live checks; and the snapshots of
 * the network, agent and PTY pages of an SSH draft with IPv6 and agent authentication off, then
 * of the network page of the same draft as a serial one, where those options are disabled.
 */
#include "app/verification/algorithms/connection_options_fixture.h"
#include "app/verification/algorithms/live_connection_options_checks.h"
#include "app/verification/core/configuration_page_captures.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/suite_entries.h"

#include "kit/records/connection_profile.h"

#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const PageCapture pages[] = {
    {"Connection", "network", std::nullopt, 250ms},
    {"Connection/SSH/Auth", "agent", std::nullopt, 250ms},
    {"Connection/SSH/TTY", "pty", std::nullopt, 250ms},
    {"Connection", "serial-network-disabled", kit::ConnectionKind::serial, 250ms},
};

kit::ConnectionProfile snapshotDraft()
{
    kit::ConnectionProfile draft("", kit::ConnectionKind::ssh, "options.example.com", std::nullopt, "", "",
                                 9600);
    kit::ConnectionOptions options = draft.connectionOptions();
    options.addressFamily = kit::AddressFamily::ipv6;
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    draft.setConnectionOptions(options);
    return draft;
}

} // namespace

Task<> connectionOptionsSelftest(AppModel &model, bool)
{
    Task<> run =
        sheetSelftest(model, {connectionOptionsChecks, "connectionOptionsChecks", liveConnectionOptionsChecks,
                              "liveConnectionOptionsChecks", connectionOptionsFixtureVariable});
    co_await run;
}

Task<> connectionOptionsSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> captures = captureConfigurationPages(model, directory, snapshotDraft(), pages);
    Task<> concluded = concludeSnapshotScenario(model, std::move(captures), "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
