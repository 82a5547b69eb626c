/*
 * The "authenticated-proxies" suite: the scenario profile, then the HTTP CONNECT and the SOCKS5
 * route, each check on a window of its own played through finishProxyCheck, the route first
 * imported from a Windows export when the fixture asks for it; the jump-host phases follow the
 * two routes (jump_host_phases.h).
 */
#include "app/application/app_model.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/forwarding/proxy_check.h"
#include "app/verification/forwarding/jump_host_phases.h"
#include "app/verification/forwarding/proxy_check_completion.h"
#include "app/verification/forwarding/proxy_fixture.h"
#include "app/verification/forwarding/proxy_import.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

#include <vector>

namespace app::verification {

namespace {

using kit::ProxyMethod;

struct ProxyRoute {
    ProxyMethod method;
    std::int64_t port;
    std::vector<ProxyCheck> checks;
};

std::vector<ProxyRoute> proxyRoutes(const ProxyFixture &fixture)
{
    return {{ProxyMethod::http, fixture.httpPort, {ProxyCheck::cancel, ProxyCheck::connect}},
            {ProxyMethod::socks5,
             fixture.socksPort,
             {ProxyCheck::cancel, ProxyCheck::wrongPassword, ProxyCheck::connect}}};
}

kit::ConnectionProfile scenarioProfile(const ProxyFixture &fixture)
{
    kit::ConnectionProfile profile("Authenticated proxy", kit::ConnectionKind::ssh, "127.0.0.1", fixture.port,
                                   "test", fixture.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    profile.setConnectionOptions(std::move(options));
    runMarkerCommand(profile);
    return profile;
}

// Every loopback destination goes through the proxy, names resolved there.
kit::ProxyOptions routeOptions(const ProxyRoute &route)
{
    kit::ProxyOptions proxy;
    proxy.method = route.method;
    proxy.host = "127.0.0.1";
    proxy.port = route.port;
    proxy.remoteDNS = true;
    proxy.includeLocalhost = true;
    return proxy;
}

Task<> runRoute(AppModel &model, const std::string &directory, const ProxyFixture &fixture,
                kit::ConnectionProfile &profile, const ProxyRoute &route)
{
    const kit::ProxyOptions proxy = routeOptions(route);
    kit::ConnectionOptions options = profile.connectionOptions();
    options.proxy = proxy;
    profile.setConnectionOptions(std::move(options));
    if (fixture.windowsImport == true) {
        Task<kit::ConnectionProfile> imported = importProxyFixture(model, fixture, proxy, directory);
        profile = co_await imported;
    }
    const std::string method(kit::rawValue(route.method));
    for (const ProxyCheck check : route.checks) {
        require(model.connect(profile) && model.terminalController(), "Unable to start " + method);
        Task<> finished =
            finishProxyCheck(*model.terminalController(), fixture, route.method, route.port, check);
        co_await finished;
    }
    printLine(
        "PASS " + method +
        " scopes native credentials to the proxy, handles cancellation and connects through the fixture");
}

Task<> authenticatedProxyScenario(AppModel &model, std::string directory)
{
    const ProxyFixture fixture = readProxyFixture();
    kit::ConnectionProfile profile = scenarioProfile(fixture);
    for (const ProxyRoute &route : proxyRoutes(fixture)) {
        Task<> running = runRoute(model, directory, fixture, profile, route);
        co_await running;
    }
    Task<> jumping = runJumpHostPhases(model, directory, fixture, profile);
    co_await jumping;
}

} // namespace

Task<> authenticatedProxyChecks(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, authenticatedProxyScenario(model, directory),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
