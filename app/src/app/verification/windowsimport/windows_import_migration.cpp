/*
 * The migration half of the core Windows import checks (windows_import_steps.h).
 */
#include "app/verification/windowsimport/windows_import_steps.h"

#include "app/application/app_model.h"
#include "app/import/session_import_preview.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/windowsimport/windows_import_fixture.h"

#include "kit/records/connection_options.h"
#include "kit/records/proxy_options.h"

#include <algorithm>
#include <optional>

namespace app::verification {

namespace {

using Profiles = std::vector<kit::ConnectionProfile>;

constexpr std::int64_t keepaliveSeconds = 2 * 60 + 3; // PingInterval minutes, PingIntervalSecs
constexpr std::int64_t socksPort = 1080;

// A TCPNoDelay of 0 is an explicit off value: absent fails.
bool keepsConnectionPreferences(const kit::ConnectionOptions &options)
{
    return options.addressFamily == kit::AddressFamily::ipv6 &&
           options.agentAuthentication == kit::AgentAuthentication::disabled && !options.allocatePTY &&
           options.compression == true && options.tcpNoDelay == false && options.tcpKeepalives == true &&
           options.keepaliveSeconds == keepaliveSeconds && options.terminalType == "xterm-256color";
}

bool keepsSupportedProxy(const Profiles &imported)
{
    const auto session = std::ranges::find(imported, "Supported proxy", &kit::ConnectionProfile::name);
    if (session == imported.end())
        return false;
    const std::optional<kit::ProxyOptions> proxy = session->connectionOptions().proxy;
    return proxy && proxy->method == kit::ProxyMethod::socks5 && proxy->host == proxyHost &&
           proxy->port == socksPort && proxy->remoteDNS && proxy->includeLocalhost;
}

bool previewHoldsLegacyName(const AppModel &model, const Profiles &imported)
{
    const std::optional<SessionImportPreview> &preview = model.importPreview();
    if (!preview)
        return false;
    const Profiles &reviewed = preview->archive.profiles();
    const bool cafe =
        std::ranges::find(reviewed, "Caf\u00e9", &kit::ConnectionProfile::name) != reviewed.end();
    return cafe && preview->sourceDetails && preview->sourceDetails->find("1252") != std::string::npos &&
           model.connections() == imported;
}

} // namespace

Task<> windowsImportMigrationChecks(AppModel &model, Check check, ImportedFixture fixture)
{
    const Profiles &imported = fixture.imported;
    const auto found = std::ranges::find(imported, fixture.seeded.id, &kit::ConnectionProfile::id);
    require(found != imported.end(), "Imported fixture profile missing");
    const kit::ConnectionProfile importedWork = *found;
    check(keepsConnectionPreferences(importedWork.connectionOptions()),
          "Registry import/Undo/Redo retain supported explicit connection preferences");
    check(keepsSupportedProxy(imported),
          "Registry review/import/Undo/Redo retain supported proxy configuration");
    check(archiveRoundTrip(imported) == imported,
          "migrated connection preferences survive portable archive round-trips");

    const bool connected = model.connect(importedWork);
    const std::optional<std::string> &refusal = model.connectionError();
    check(!connected && model.session() == fixture.running.data() && refusal &&
              refusal->find("private-key") != std::string::npos,
          "unresolved Windows key references fail before opening a connection");

    writeRegistryExport(fixture.exportFile, "not a registry export");
    Task<bool> refusing = previewRefused(model, fixture.exportFile);
    const bool refused = co_await refusing;
    check(refused && model.connections() == imported && reloadStoredSessions().connections == imported,
          "malformed Registry input preserves stored sessions");

    writeRegistryExport(fixture.exportFile, legacyNameExport());
    Task<> previewing = previewForReview(model, fixture.exportFile, kit::WindowsSessionEncoding::western);
    co_await previewing;
    check(previewHoldsLegacyName(model, imported),
          "Registry review uses and displays the explicitly selected Windows name encoding");

    model.setImportPreview(std::nullopt);
    model.disconnectAll();
}

} // namespace app::verification
