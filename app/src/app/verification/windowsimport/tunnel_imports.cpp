/*
 * The tunnel imports (tunnel_imports.h) and their two suites.
 */
#include "app/verification/windowsimport/tunnel_imports.h"

#include "app/application/app_model.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/files/posix_file.h"

#include <algorithm>
#include <optional>

namespace app::verification {

namespace {

using kit::ForwardingBind;

constexpr char existingHost[] = "existing.example.com";
constexpr char tunnelHost[] = "tunnel.example.com";

// The accept-all policies of both exports: local listeners may be wildcards, remote ones not.
constexpr std::uint32_t localAcceptAll = 1;
constexpr std::uint32_t remoteAcceptAll = 0;

// The local and dynamic rules on all interfaces, the remote one on loopback, the forced-family
// ones on that family's wildcard, in rule order.
bool defaultSourceBinds(const std::vector<kit::PortForwarding> &rules)
{
    static const std::vector<ForwardingBind> expected{ForwardingBind::allBoth, ForwardingBind::loopbackBoth,
                                                      ForwardingBind::allBoth, ForwardingBind::allIPv4,
                                                      ForwardingBind::allIPv6};
    return std::ranges::equal(rules, expected, {}, &kit::PortForwarding::bind);
}

bool threeRules(const std::vector<kit::PortForwarding> &rules) { return rules.size() == 3; }

std::vector<kit::PortForwarding> rulesOf(const kit::ConnectionProfile &session)
{
    return session.connectionOptions().forwardings;
}

std::string exportWithRules(const TunnelImport &row, std::string rules)
{
    const RegistrySection session{sessionSectionPath(row.encodedSessionName),
                                  {{"HostName", std::string(tunnelHost)},
                                   {"PortForwardings", std::move(rules)},
                                   {"LocalPortAcceptAll", localAcceptAll},
                                   {"RemotePortAcceptAll", remoteAcceptAll}}};
    return registryExport({session}, {.finalLineFeed = false});
}

bool reviewHolds(const AppModel &model, const SessionImportPreview &preview, const Profiles &before,
                 const TunnelImport &row)
{
    const std::vector<kit::ConnectionProfile> &sessions = preview.archive.profiles();
    return sessions.size() == 1 && row.reviewedRulesHold(rulesOf(sessions.front())) &&
           someNoticeHas(preview, row.notice) && model.connections() == before &&
           model.terminalWindows().empty();
}

// The rules stored exactly as reviewed, identifiers included, through reload and the sessions file.
bool importHolds(const AppModel &model, const Profiles &imported, const kit::SessionArchive &reviewed,
                 const TunnelImport &row)
{
    const kit::ConnectionProfile *session = firstNamed(imported, row.sessionName);
    return imported.size() == 2 && reloadStoredSessions().connections == imported && session &&
           rulesOf(*session) == rulesOf(reviewed.profiles().front()) &&
           archiveRoundTrip(imported) == imported && model.terminalWindows().empty();
}

} // namespace

const TunnelImport defaultSourceTunnelImport{
    .exportName = "Default-source tunnels.reg",
    .encodedSessionName = "Default-source%20tunnels",
    .sessionName = "Default-source tunnels",
    .rules = "L8080=db.example.internal:5432,R9000=localhost:3000,D1080=,4L18080=localhost:80,6D11081=",
    .reviewedRulesHold = defaultSourceBinds,
    .notice = "captured per rule",
    .supportedRule = "L8080=",
    .unsupportedRule = "Lservice=",
    .restoresExport = false,
    .sentences = {.review = "Default-source review lost policy or changed data/listeners",
                  .cancel = "Cancel changed default-source migration storage",
                  .keepExisting =
                      {.undoUnavailable = "Default-source Undo unavailable",
                       .imported = "Default-source import/reload/archive lost choices or opened a connection",
                       .undo = "Default-source Undo failed",
                       .redo = "Default-source Redo failed"},
                  .unsupportedAccepted = "Unsupported mixed default-source rules partially imported",
                  .unsupportedChanged = "Unsupported mixed default-source rules partially imported"},
    .passLine = "PASS default-source local/remote/SOCKS and forced-family policies survive reviewed "
                "Cancel/import/reload/archive/Undo/Redo; unsupported mixed rules reject without listeners",
};

const TunnelImport explicitTunnelImport{
    .exportName = "Reviewed tunnels.reg",
    .encodedSessionName = "Windows%20tunnels",
    .sessionName = "Windows tunnels",
    .rules = "L127.0.0.1:18080=db.example.internal:5432,R[::1]:19000=[2001:db8::2]:22,D0.0.0.0:11080=",
    .reviewedRulesHold = threeRules,
    .notice = "listeners start only after Open",
    .supportedRule = "L127.0.0.1:18080",
    .unsupportedRule = "L192.0.2.1:18080",
    .restoresExport = true,
    .sentences = {.review = "Tunnel preview changed storage, opened a listener or omitted rules",
                  .cancel = "Tunnel import Cancel changed storage",
                  .keepExisting = {.undoUnavailable = "Tunnel import Undo unavailable",
                                   .imported = "Tunnel import lost settings or opened a connection",
                                   .undo = "Tunnel import Undo failed",
                                   .redo = "Tunnel import Redo failed"},
                  .unsupportedAccepted = "Unsupported source was partially imported",
                  .unsupportedChanged = "Unsupported tunnel altered storage"},
    .passLine = "PASS reviewed Windows explicit tunnels retain all three rule types through "
                "Cancel/import/reload/archive/Undo/Redo; unsupported whole-session rejection preserves "
                "storage and starts no listener",
};

std::string tunnelExport(const TunnelImport &row) { return exportWithRules(row, std::string(row.rules)); }

std::string unsupportedTunnelExport(const TunnelImport &row)
{
    std::string rules(row.rules);
    for (std::size_t at = rules.find(row.supportedRule); at != std::string::npos;
         at = rules.find(row.supportedRule, at + row.unsupportedRule.size()))
        rules.replace(at, row.supportedRule.size(), row.unsupportedRule);
    return exportWithRules(row, std::move(rules));
}

Task<> importTunnels(AppModel &model, std::string directory, const TunnelImport &row)
{
    kit::posix::createFolders(directory);
    const std::filesystem::path file = model.dataFolder() / row.exportName;
    const std::string written = tunnelExport(row);
    writeRegistryExport(file, written);
    const Profiles before{seedSavedSession(model, "Existing", existingHost)};
    Task<kit::SessionArchive> reviewing = checkedReview(
        model, file,
        [&](const SessionImportPreview &preview) { return reviewHolds(model, preview, before, row); },
        std::string(row.sentences.review));
    const kit::SessionArchive reviewed = co_await reviewing;
    Task<> cancelling = captureAndCancel(model, directory, before, std::string(row.sentences.cancel));
    co_await cancelling;
    const Profiles imported = importKeepingExisting(
        model, reviewed, before,
        [&](const Profiles &list) { return importHolds(model, list, reviewed, row); },
        row.sentences.keepExisting);

    std::optional<std::string> kept;
    if (row.restoresExport)
        kept = readSourceBack(file, written.size(), "Cannot read back " + file.string());
    Task<> refusing = refuseUnsupportedExport(model, file, unsupportedTunnelExport(row), imported,
                                              std::string(row.sentences.unsupportedAccepted),
                                              std::string(row.sentences.unsupportedChanged));
    co_await refusing;
    if (kept)
        writeRegistryExport(file, *kept);
    printLine(row.passLine);
}

Task<> windowsDefaultForwardingSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = importTunnels(model, directory, defaultSourceTunnelImport);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

Task<> windowsForwardingSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = importTunnels(model, directory, explicitTunnelImport);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
