/*
 * The "proxy" and "proxy-ui" snapshot suite (core/suite_entries.h): a SOCKS5 proxy with remote
 * DNS and localhost proxying through Save, Load, a reload and Default Settings; a serial profile
 * that carries it launched (serial ignores proxies), its failing helper reaped, and a Restart
 * past a draft whose proxy was cleared. Then the Proxy page of an SSH session with that proxy in
 * both appearances; "proxy-ui" runs the captures alone.
 */
#include "app/appearance/appearance.h"
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/core/window_session_end.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/records/connection_profile.h"

#include <chrono>
#include <cstdlib>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

constexpr BoundedWait reapWait{100, 20ms};
constexpr std::chrono::milliseconds captureSettle = 300ms;

kit::ProxyOptions expectedProxy()
{
    kit::ProxyOptions proxy;
    proxy.method = kit::ProxyMethod::socks5;
    proxy.host = "proxy.example.invalid";
    proxy.port = 1080;
    proxy.remoteDNS = true;
    proxy.includeLocalhost = true;
    return proxy;
}

void setProxy(kit::ConnectionProfile &profile, std::optional<kit::ProxyOptions> proxy)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.proxy = std::move(proxy);
    profile.setConnectionOptions(options);
}

kit::ConnectionProfile fixtureProfile()
{
    kit::ConnectionProfile profile("Proxy fixture", kit::ConnectionKind::serial,
                                   "/dev/cu.tidewell-proxy-missing", std::nullopt, "", "", 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    setProxy(profile, expectedProxy());
    return profile;
}

// The fixture as an SSH session on a host never contacted, for the Proxy page.
kit::ConnectionProfile captureProfile(kit::ConnectionProfile profile)
{
    profile.kind = kit::ConnectionKind::ssh;
    profile.host = "proxy-page.example.invalid";
    profile.port = 22;
    return profile;
}

bool carriesExpectedProxy(const kit::ConnectionProfile &profile)
{
    return profile.connectionOptions().proxy == expectedProxy();
}

// Load gives the whole profile back, so its proxy too, before the reload is compared.
void checkPersistence(AppModel &model, const kit::ConnectionProfile &fixture)
{
    require(survivesSaveLoadReload(model, fixture), "Proxy Save/Load/reload failed");
    printLine("PASS native proxy Save/Load/reload retains method/address/DNS/localhost");
}

void checkDefaultSettings(AppModel &model)
{
    model.setSavedName("Default Settings");
    model.saveDraft();
    const AppModel reloaded;
    require(carriesExpectedProxy(reloaded.draft()), "Proxy defaults failed");
}

// The serial launch and its Restart past a draft without the proxy.
Task<> checkLaunchAndRestart(AppModel &model, const kit::ConnectionProfile &fixture)
{
    model.connect(fixture);
    TerminalWindowController *opened = model.terminalController();
    require(opened != nullptr, "Missing proxy fixture window");
    TerminalWindowController &controller = *opened;
    co_await waitForWindowSessionEnd(controller, reapWait);
    model.updateDraft([](kit::ConnectionProfile &draft) { setProxy(draft, std::nullopt); });
    model.reconnect();
    const std::optional<kit::ConnectionProfile> &recorded = controller.workspace().profile;
    require(recorded && carriesExpectedProxy(*recorded), "Proxy restart lost options");
    co_await waitForWindowSessionEnd(controller, reapWait);
    require(!controller.workspace().session().hasChildProcess(), "Proxy fixture helper not reaped");
    printLine(
        "PASS native proxy defaults/Restart retained despite draft edits; serial ignores proxy and reaps "
        "failed helper");
    model.disconnectAll();
}

Task<> captureProxyPage(AppModel &model, const std::string &directory, const kit::ConnectionProfile &profile)
{
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        model.showConfiguration(false);
        model.setDraft(profile);
        model.setCategory("Connection/Proxy");
        co_await pause(captureSettle);
        Task<> captured =
            capture(snapshotImagePath(directory, "proxy", appearance), model.configurationWindow(), true);
        co_await captured;
    }
}

Task<> proxyRun(AppModel &model, std::string directory)
{
    kit::posix::createFolders(directory);
    const kit::ConnectionProfile fixture = fixtureProfile();
    const char *suite = std::getenv("APP_SNAPSHOT_SUITE");
    if (!snapshotModeFlag("proxySnapshots", "uiOnly", suite ? suite : "")) {
        checkPersistence(model, fixture);
        checkDefaultSettings(model);
        co_await checkLaunchAndRestart(model, fixture);
    }
    const kit::ConnectionProfile shown = captureProfile(fixture);
    Task<> capturing = captureProxyPage(model, directory, shown);
    co_await capturing;
}

} // namespace

Task<> proxySnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, proxyRun(model, directory), "SNAPSHOT done " + directory);
}

} // namespace app::verification
