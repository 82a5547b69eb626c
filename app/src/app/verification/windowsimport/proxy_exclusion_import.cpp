/*
 * The proxy-exclusion import (proxy_exclusion_import.h) and its suite.
 */
#include "app/verification/windowsimport/proxy_exclusion_import.h"

#include "app/application/app_model.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/files/posix_file.h"

namespace app::verification {

namespace {

constexpr char sessionName[] = "Excluded hosts";
constexpr char refusedPattern[] = "PRIVATE?PATTERN";
constexpr char proxyHost[] = "proxy.example.com";
constexpr std::uint32_t httpProxy = 3; // ProxyMethod

// A leading-wildcard domain, a trailing-wildcard address and an exact address.
constexpr char domainPattern[] = "*.internal.example.test";
const std::string spacedExclusions = std::string(" ") + domainPattern + ", 192.168.*, 127.0.0.1 ";
const std::string normalisedExclusions = std::string(domainPattern) + ",192.168.*,127.0.0.1";

const KeepExistingSentences sentences{
    .undoUnavailable = "Exclusion migration Undo unavailable",
    .imported = "Exclusion import/reload/archive lost metadata or started a connection",
    .undo = "Exclusion migration Undo failed",
    .redo = "Exclusion migration Redo failed"};

RegistrySection proxiedSession(std::string_view encodedName, std::string host, std::string exclusions)
{
    return {sessionSectionPath(encodedName),
            {{"HostName", std::move(host)},
             {"ProxyMethod", httpProxy},
             {"ProxyHost", std::string(proxyHost)},
             {"ProxyExcludeList", std::move(exclusions)}}};
}

RegistrySection unsupportedSession()
{
    return proxiedSession("Unsupported%20exclusion", "unsupported.example.com", refusedPattern);
}

bool reviewHolds(const AppModel &model, const SessionImportPreview &preview, const Profiles &before)
{
    const std::vector<kit::ConnectionProfile> &sessions = preview.archive.profiles();
    return sessions.size() == 1 && keepsNormalisedExclusions(sessions.front()) &&
           someNoticeHas(preview, "direct-routing pattern(s)") &&
           !reportLeaks(reviewReport(preview.notices), refusedPattern) && model.connections() == before &&
           startedNothing(model);
}

bool importHolds(const AppModel &model, const Profiles &imported)
{
    const kit::ConnectionProfile *session = firstNamed(imported, sessionName);
    return imported.size() == 2 && reloadStoredSessions().connections == imported && session &&
           keepsNormalisedExclusions(*session) && archiveRoundTrip(imported) == imported &&
           startedNothing(model);
}

} // namespace

std::string proxyExclusionExport()
{
    return registryExport(
        {proxiedSession("Excluded%20hosts", "excluded.example.com", spacedExclusions), unsupportedSession()},
        {.finalLineFeed = false});
}

std::string unsupportedExclusionExport()
{
    return registryExport({unsupportedSession()}, {.finalLineFeed = false});
}

bool keepsNormalisedExclusions(const kit::ConnectionProfile &session)
{
    const std::optional<kit::ProxyOptions> proxy = session.connectionOptions().proxy;
    return proxy && proxy->excludeHosts == normalisedExclusions;
}

Task<> importProxyExclusions(AppModel &model, std::string directory)
{
    const std::filesystem::path file = model.dataFolder() / "Proxy exclusions.reg";
    writeRegistryExport(file, proxyExclusionExport());
    const Profiles before{seedSavedSession(model, "Existing", "existing.example.com")};
    Task<kit::SessionArchive> reviewing = checkedReview(
        model, file, [&](const SessionImportPreview &preview) { return reviewHolds(model, preview, before); },
        "Exclusion review changed storage/processes or lost choices/omission safety");
    const kit::SessionArchive reviewed = co_await reviewing;
    // Only a review that passed leaves a snapshot folder.
    kit::posix::createFolders(directory);
    Task<> cancelling =
        captureAndCancel(model, directory, before, "Exclusion migration Cancel changed storage");
    co_await cancelling;
    const Profiles imported = importKeepingExisting(
        model, reviewed, before, [&](const Profiles &list) { return importHolds(model, list); }, sentences);

    constexpr char unsupportedChanged[] = "Unsupported-only exclusion import changed storage";
    Task<> refusing = refuseUnsupportedExport(model, file, unsupportedExclusionExport(), imported,
                                              unsupportedChanged, unsupportedChanged);
    co_await refusing;
    printLine("PASS supported proxy exclusion review/Cancel/import/reload/archive/Undo/Redo and unsupported "
              "whole-session rejection without connections/agents or leaked values");
}

Task<> windowsProxyExclusionSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = importProxyExclusions(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
