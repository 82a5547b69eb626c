/*
 * The agent-forwarding import (agent_forwarding_import.h) and its suite.
 */
#include "app/verification/windowsimport/agent_forwarding_import.h"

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

constexpr char sessionName[] = "Forwarded agent";

const KeepExistingSentences sentences{.undoUnavailable = "Forwarding migration Undo unavailable",
                                      .imported = "Forwarding migration lost settings or started a process",
                                      .undo = "Forwarding migration Undo failed",
                                      .redo = "Forwarding migration Redo failed"};

bool reviewHolds(const AppModel &model, const SessionImportPreview &preview, const Profiles &before)
{
    return preview.archive.profiles().size() == 1 &&
           someNoticeHas(preview, "Windows Brisnel is not migrated") && model.connections() == before &&
           startedNothing(model);
}

// Forwarding on, agent authentication off and no agent source: the two choices stay apart.
bool forwardsWithoutAgent(const kit::ConnectionProfile *session)
{
    if (!session)
        return false;
    const kit::ConnectionOptions options = session->connectionOptions();
    return options.agentForwarding == true &&
           options.agentAuthentication == kit::AgentAuthentication::disabled && !options.agentSource;
}

bool importHolds(const AppModel &model, const Profiles &imported)
{
    return imported.size() == 2 && reloadStoredSessions().connections == imported &&
           forwardsWithoutAgent(firstNamed(imported, sessionName)) && startedNothing(model);
}

// The six-line export, no final line feed.
std::string agentForwardingExport()
{
    const RegistrySection session{
        sessionSectionPath("Forwarded%20agent"),
        {{"HostName", std::string("agent.example.com")}, {"AgentFwd", 1u}, {"TryAgent", 0u}}};
    return registryExport({session}, {.finalLineFeed = false});
}

} // namespace

Task<> importAgentForwarding(AppModel &model, std::string directory)
{
    kit::posix::createFolders(directory);
    const std::filesystem::path file = model.dataFolder() / "Agent forwarding.reg";
    writeRegistryExport(file, agentForwardingExport());
    const Profiles before{seedSavedSession(model, "Existing", "existing.example.com")};
    Task<kit::SessionArchive> reviewing = checkedReview(
        model, file, [&](const SessionImportPreview &preview) { return reviewHolds(model, preview, before); },
        "Forwarding migration review changed storage or started an agent/connection");
    const kit::SessionArchive reviewed = co_await reviewing;
    Task<> cancelling =
        captureAndCancel(model, directory, before, "Forwarding migration Cancel changed storage");
    co_await cancelling;
    importKeepingExisting(
        model, reviewed, before, [&](const Profiles &imported) { return importHolds(model, imported); },
        sentences);
    printLine("PASS reviewed Windows AgentFwd conversion, Cancel/import/reload/Undo/Redo retain independent "
              "choice without starting/importing an agent or opening a connection");
}

Task<> windowsAgentForwardingSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, importAgentForwarding(model, directory),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
