/*
 * The "proxy-exclusions" snapshot suite (core/suite_entries.h): an HTTP proxy on the driver's
 * refusing proxy with proxying of localhost on and a three-pattern exclusion list. The list
 * survives Save, Load, a reload and an archive; an SSH session to a host it names goes straight
 * to the fixture server, and so does its Restart past a draft whose list names nothing; a host
 * that only a prefix pattern resembles goes to the proxy, which refuses, with no host key
 * trusted. Then the Proxy page in both appearances. APP_PROXY_EXCLUSION_CASE=failure-only runs
 * the refused case and the captures alone.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/records/connection_profile.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

// 4095 bytes are read, 4096 are refused.
constexpr std::size_t fixtureLimit = 4095;
constexpr int finishPasses = 500;
constexpr std::chrono::milliseconds finishStep = 20ms;
constexpr std::chrono::milliseconds finishSettle = 100ms;
// Connect Once on a host-key sheet (stored trust unchanged), Continue Once on a warning.
constexpr std::size_t verificationOnce = 1;
constexpr std::size_t authenticationContinue = 0;

constexpr char marker[] = "NATIVE_PROXY_EXCLUSION_OK";
// The remote printf turns the backslash and n into the marker's line end.
constexpr char markerCommand[] = "printf 'NATIVE_PROXY_EXCLUSION_OK\\n'";
constexpr char exclusions[] = "127.0.0.1, ::1, *.exclusions.example.invalid";
// A prefix of the fixture's host: it must not exclude it.
constexpr char prefixPattern[] = "127.0.0";

const PrivateFixtureRefusals refusals{
    "Missing private exclusion fixture",
    "Missing private exclusion fixture",
    "Invalid private exclusion fixture",
};

struct Fixture {
    std::int64_t port = 0;
    std::int64_t proxyPort = 0;
    std::string privateKeyPath;
};

Fixture readFixture()
{
    const PrivateFixture file =
        readPrivateFixture("APP_CONNECTION_FIXTURE_INFO", kHostKeysFixturePrefix, fixtureLimit, refusals);
    const kit::JsonObject fields = file.file.fields();
    Fixture fixture{fields.required<std::int64_t>("port"), fields.required<std::int64_t>("proxyPort"),
                    fields.required<std::string>("privateKeyPath")};
    require(liesDirectlyIn(fixture.privateKeyPath, file.folder), "Exclusion key must be private");
    return fixture;
}

kit::ProxyOptions expectedProxy(const Fixture &fixture)
{
    kit::ProxyOptions proxy;
    proxy.method = kit::ProxyMethod::http;
    proxy.host = "127.0.0.1";
    proxy.port = fixture.proxyPort;
    proxy.remoteDNS = true;
    proxy.includeLocalhost = true;
    proxy.excludeHosts = exclusions;
    return proxy;
}

std::optional<kit::ProxyOptions> proxyOf(const kit::ConnectionProfile &profile)
{
    return profile.connectionOptions().proxy;
}

// The draft's exclusions, when it has a proxy, replaced by `pattern`.
void replaceExclusions(kit::ConnectionProfile &profile, const std::string &pattern)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    if (options.proxy)
        options.proxy->excludeHosts = pattern;
    profile.setConnectionOptions(options);
}

kit::ConnectionProfile exclusionProfile(const Fixture &fixture)
{
    kit::ConnectionProfile profile("Proxy exclusions", kit::ConnectionKind::ssh, "127.0.0.1", fixture.port,
                                   kFixtureUser, fixture.privateKeyPath, 9600);
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.sshSessionMode = kit::SSHSessionMode::command;
    options.remoteCommand = markerCommand;
    options.proxy = expectedProxy(fixture);
    profile.setConnectionOptions(options);
    profile.closeOnExit = kit::CloseOnExit::never;
    return profile;
}

bool hasChild(const QPointer<TerminalSession> &session) { return session && session->hasChildProcess(); }

// Sheets are answered so that nothing is trusted for good; the fixture logs in by key, so a
// server's prompt would show only as a missing marker.
void answerSheets(TerminalWindowController &controller)
{
    if (PromptSheet *sheet = controller.verificationPrompts().alert())
        pressSheetButton(*sheet, verificationOnce);
    if (PromptSheet *sheet = controller.authenticationPrompts().alert())
        pressSheetButton(*sheet, authenticationContinue);
}

// The window's session run to its end; whether the marker reached the terminal must be
// `expected`.
Task<> finishExclusion(TerminalWindowController &controller, bool expected)
{
    // Guarded: a Restart of the window destroys the session it replaces.
    const QPointer<TerminalSession> session = &controller.workspace().session();
    for (int pass = 0; pass < finishPasses && hasChild(session); ++pass) {
        answerSheets(controller);
        co_await pause(finishStep);
    }
    require(!hasChild(session), "Exclusion SSH did not finish");
    co_await pause(finishSettle);
    const std::string text = engineText(session);
    require((text.find(marker) != std::string::npos) == expected, "Native exclusion route failed: " + text);
}

TerminalWindowController &launch(AppModel &model, const kit::ConnectionProfile &profile,
                                 std::string_view failure)
{
    const bool opened = model.connect(profile);
    TerminalWindowController *controller = model.terminalController();
    require(opened && controller, failure);
    return *controller;
}

Task<> directRoutes(AppModel &model, const kit::ConnectionProfile &profile)
{
    require(survivesPersistence(model, profile), "Proxy exclusion Save/Load/reload/archive lost metadata");
    TerminalWindowController &excluded = launch(model, profile, "Excluded native SSH did not launch");
    co_await finishExclusion(excluded, true);
    model.updateDraft(
        [](kit::ConnectionProfile &draft) { replaceExclusions(draft, "restart.example.invalid"); });
    model.reconnect();
    co_await finishExclusion(excluded, true);
    const std::optional<kit::ConnectionProfile> &recorded = excluded.workspace().profile;
    require(recorded && proxyOf(*recorded) == proxyOf(profile), "Restart lost captured exclusions");
    printLine(
        "PASS native exclusion Save/Load/reload/archive and actual direct SSH/Restart retain captured rules "
        "despite draft edits");
}

// The refusal shown in the terminal, the proxied route and the helper's status in the event
// log, and no host key trusted.
void checkRefusal(const AppModel &model, const TerminalSession *session, std::int64_t proxyPort)
{
    const std::string terminal = session ? engineText(*session) : std::string();
    const std::string events = session ? session->eventLog().text() : std::string();
    const bool holds = terminal.find("FATAL ERROR:") != std::string::npos &&
                       events.find("Connecting to HTTP proxy at 127.0.0.1 port " +
                                   std::to_string(proxyPort)) != std::string::npos &&
                       events.find("Session ended (1)") != std::string::npos && sshTrustUntouched(model);
    require(holds, "Nonmatching exclusion diagnostic/trust check failed: terminal=" + terminal +
                       ", events=" + events);
}

Task<> refusedRoute(AppModel &model, const kit::ConnectionProfile &profile, std::int64_t proxyPort)
{
    kit::ConnectionProfile nonmatching = profile;
    replaceExclusions(nonmatching, prefixPattern);
    TerminalWindowController &window = launch(model, nonmatching, "Nonmatching proxy case did not launch");
    co_await finishExclusion(window, false);
    checkRefusal(model, &window.workspace().session(), proxyPort);
    printLine(
        "PASS nonmatching exact prefix uses private refusing HTTP proxy and retains failure without SSH "
        "authentication/trust");
}

Task<> proxyExclusionRun(AppModel &model, std::string directory)
{
    const Fixture fixture = readFixture();
    const kit::ConnectionProfile profile = exclusionProfile(fixture);
    const char *mode = std::getenv("APP_PROXY_EXCLUSION_CASE");
    if (!mode || std::string_view(mode) != "failure-only")
        co_await directRoutes(model, profile);
    co_await refusedRoute(model, profile, fixture.proxyPort);
    model.showConfiguration(false);
    model.setDraft(profile);
    model.setCategory("Connection/Proxy");
    kit::posix::createFolders(directory);
    Task<> capturing = captureAppearancePair(model.configurationWindow(), directory, "proxy-exclusions");
    co_await capturing;
    model.disconnectAll();
}

} // namespace

Task<> proxyExclusionSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, proxyExclusionRun(model, directory),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
