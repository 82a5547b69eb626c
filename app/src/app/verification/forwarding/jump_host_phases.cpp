/*
 * The jump-host phases of the authenticated-proxy scenario (jump_host_phases.h).
 */
#include "app/verification/forwarding/jump_host_phases.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/forwarding/proxy_check.h"
#include "app/verification/forwarding/proxy_check_completion.h"
#include "app/verification/forwarding/proxy_import.h"
#include "app/window/terminal_window_controller.h"

#include "kit/transfer/file_transfer_request.h"
#include "kit/records/session_archive.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace app::verification {

namespace {

using kit::ProxyMethod;

constexpr char jumpUser[] = "hfjo-hvuymiz-wqug";

// The Windows export always sets the localhost flag, so only that run asks for it; a jump host
// ignores the flag.
kit::ProxyOptions jumpRoute(const ProxyFixture &fixture)
{
    kit::ProxyOptions proxy;
    proxy.method = ProxyMethod::sshJump;
    proxy.host = "127.0.0.1";
    proxy.port = fixture.jumpPort;
    proxy.remoteDNS = true;
    proxy.includeLocalhost = fixture.windowsImport == true;
    proxy.jumpUsername = jumpUser;
    return proxy;
}

kit::ConnectionProfile withProxy(kit::ConnectionProfile profile, std::optional<kit::ProxyOptions> proxy)
{
    kit::ConnectionOptions options = profile.connectionOptions();
    options.proxy = std::move(proxy);
    profile.setConnectionOptions(std::move(options));
    return profile;
}

// Resolved first, so that ".." or a link cannot pass the prefix test.
bool isSeparateJumpKey(const std::string &jumpKey, const std::string &destinationKey)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(jumpKey, error);
    if (error || resolved.string() != jumpKey || !hasFixturePrefix(jumpKey, kHostKeysFixturePrefix))
        return false;
    const std::filesystem::path destination = std::filesystem::canonical(destinationKey, error);
    return error || resolved != destination;
}

void requireMissingKeyRefused(AppModel &model, const kit::ConnectionProfile &profile, kit::ProxyOptions route,
                              const std::string &jumpKey)
{
    route.jumpPrivateKeyPath = jumpKey + ".missing";
    const std::size_t windows = model.terminalWindows().size();
    const bool opened = model.connect(withProxy(profile, route));
    const auto &error = model.connectionError();
    require(!opened && model.terminalWindows().size() == windows && error &&
                error->find("jump host private-key") != std::string::npos,
            "Missing jump key did not fail before opening a terminal");
    printLine("PASS missing jump host key blocks launch");
}

void requirePersisted(AppModel &model, const kit::ConnectionProfile &profile, const kit::ProxyOptions &route)
{
    model.save(profile);
    model.setDraft(kit::ConnectionProfile("", kit::ConnectionKind::ssh, "", std::nullopt, "", "", 9600));
    model.loadSelected();
    const std::string archive = kit::SessionArchive({profile}).encoded();
    constexpr char failed[] = "Jump host persistence failed";
    require(model.draft().connectionOptions().proxy == route, failed);
    const AppModel reloaded;
    const auto &saved = reloaded.connections();
    require(std::find(saved.begin(), saved.end(), profile) != saved.end(), failed);
    require(kit::SessionArchive::decode(archive).profiles() == std::vector{profile}, failed);
}

TerminalWindowController &openedWindow(AppModel &model, bool opened, const std::string &failure)
{
    require(opened && model.terminalController(), failure);
    return *model.terminalController();
}

Task<> finishJumpCheck(TerminalWindowController &window, const ProxyFixture &fixture, std::int64_t port,
                       ProxyCheck check)
{
    Task<> finished = finishProxyCheck(window, fixture, ProxyMethod::sshJump, port, check);
    co_await finished;
}

// Restart must take the route the window captured, so the draft's is cleared first.
Task<> restartOnCapturedRoute(AppModel &model, const ProxyFixture &fixture, const kit::ProxyOptions &route)
{
    TerminalWindowController *window = model.terminalController();
    require(window && window->workspace().canReconnect(), "Jump Restart unavailable");
    model.setDraft(withProxy(model.draft(), std::nullopt));
    model.reconnect();
    const auto &captured = window->workspace().profile;
    require(captured && captured->connectionOptions().proxy == route, "Jump Restart lost captured settings");
    Task<> finished = finishJumpCheck(*window, fixture, route.port, ProxyCheck::cachedJump);
    co_await finished;
}

void requireOnlyJumpTrusted(const AppModel &model, const ProxyFixture &fixture,
                            const kit::ProxyOptions &route)
{
    const std::optional<std::string> trust =
        readWholeFile((model.storageDirectory() / "sshhostkeys").string());
    require(trust.has_value(), "Cannot read the host-key trust file");
    const auto holds = [&](std::int64_t port) {
        return trust->find("@" + std::to_string(port) + ":127.0.0.1") != std::string::npos;
    };
    require(holds(route.port) && !holds(fixture.port), "Only explicit jump-host trust should be stored");
    printLine("PASS SSH jump host uses separate trust and credentials, saves metadata and restarts with the "
              "captured route");
}

Task<> downloadThroughJump(AppModel &model, const ProxyFixture &fixture,
                           const kit::ConnectionProfile &profile)
{
    const std::filesystem::path source =
        std::filesystem::path(fixture.privateKeyPath).parent_path() / "user.pub";
    const std::filesystem::path target = model.storageDirectory().parent_path() / "download.pub";
    const kit::FileTransferRequest request(profile, kit::TransferDirection::download, target,
                                           source.string());
    TerminalWindowController &window =
        openedWindow(model, model.startTransfer(request, nullptr), "Jump host SFTP download did not start");
    Task<> finished = finishJumpCheck(window, fixture, fixture.jumpPort, ProxyCheck::transfer);
    co_await finished;
    const std::optional<std::string> copied = readWholeFile(target.string());
    const std::optional<std::string> original = readWholeFile(source.string());
    require(copied && original && *copied == *original, "Jump host SFTP download bytes differed");
}

Task<> consoleThroughJump(AppModel &model, const ProxyFixture &fixture, kit::ConnectionProfile profile)
{
    kit::ProxyOptions route = *profile.connectionOptions().proxy;
    route.jumpUsername.reset();
    const bool opened = model.openSFTPConsole(withProxy(std::move(profile), route), nullptr);
    TerminalWindowController &window = openedWindow(model, opened, "Jump host SFTP Console did not start");
    Task<> finished = finishJumpCheck(window, fixture, route.port, ProxyCheck::console);
    co_await finished;
    printLine(
        "PASS native SFTP download publishes exact bytes and SFTP Console prompts for an unspecified jump "
        "host username");
}

Task<> captureProxyPages(AppModel &model, const std::string &directory, const ProxyFixture &fixture,
                         const kit::ConnectionProfile &profile)
{
    closeTerminalWindows(model);
    makeSnapshotFolder(directory);
    kit::ProxyOptions route = *profile.connectionOptions().proxy;
    const std::pair<ProxyMethod, std::int64_t> pages[] = {{ProxyMethod::http, fixture.httpPort},
                                                          {ProxyMethod::sshJump, fixture.jumpPort}};
    for (const auto &[method, port] : pages) {
        route.method = method;
        route.port = port;
        model.setDraft(withProxy(profile, route));
        model.setCategory("Connection/Proxy");
        model.showConfiguration(false);
        Task<> captured = captureAppearancePair(model.configurationWindow(), directory,
                                                method == ProxyMethod::sshJump ? "jump-host" : "http-proxy");
        co_await captured;
    }
}

} // namespace

Task<> runJumpHostPhases(AppModel &model, std::string directory, ProxyFixture fixture,
                         kit::ConnectionProfile profile)
{
    kit::ProxyOptions route = jumpRoute(fixture);
    if (fixture.windowsImport == true) {
        Task<kit::ConnectionProfile> imported = importProxyFixture(model, fixture, route, directory);
        profile = co_await imported;
        const auto &importedRoute = profile.connectionOptions().proxy;
        require(importedRoute.has_value(), "Imported jump route is missing");
        route = *importedRoute;
    }
    if (fixture.jumpKeyPath) {
        require(isSeparateJumpKey(*fixture.jumpKeyPath, fixture.privateKeyPath),
                "A separate private jump fixture key is required");
        requireMissingKeyRefused(model, profile, route, *fixture.jumpKeyPath);
        route.jumpPrivateKeyPath = *fixture.jumpKeyPath;
    }
    profile = withProxy(std::move(profile), route);
    requirePersisted(model, profile, route);
    for (const ProxyCheck check : {ProxyCheck::cancel, ProxyCheck::trustJump}) {
        TerminalWindowController &window =
            openedWindow(model, model.connect(profile), "Unable to start SSH jump host");
        Task<> finished = finishJumpCheck(window, fixture, route.port, check);
        co_await finished;
    }
    Task<> restarted = restartOnCapturedRoute(model, fixture, route);
    co_await restarted;
    requireOnlyJumpTrusted(model, fixture, route);
    Task<> downloaded = downloadThroughJump(model, fixture, profile);
    co_await downloaded;
    Task<> console = consoleThroughJump(model, fixture, profile);
    co_await console;
    Task<> captured = captureProxyPages(model, directory, fixture, profile);
    co_await captured;
    model.disconnectAll();
}

} // namespace app::verification
