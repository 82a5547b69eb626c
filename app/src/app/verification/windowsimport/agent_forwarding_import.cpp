/*
 * The agent-forwarding import (agent_forwarding_import.h) and its suite.
 */
#include "app/verification/windowsimport/agent_forwarding_import.h"

#include "app/application/app_model.h"
#include "app/model/undo_registry.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"

#include "kit/files/posix_file.h"

#include <algorithm>

namespace app::verification {

namespace {

using Profiles = std::vector<kit::ConnectionProfile>;

constexpr char sessionName[] = "Forwarded agent";
constexpr char reviewFailed[] = "Forwarding migration review changed storage or started an agent/connection";
constexpr char cancelFailed[] = "Forwarding migration Cancel changed storage";
constexpr char undoUnavailable[] = "Forwarding migration Undo unavailable";
constexpr char importLost[] = "Forwarding migration lost settings or started a process";
constexpr char undoFailed[] = "Forwarding migration Undo failed";
constexpr char redoFailed[] = "Forwarding migration Redo failed";

void checkReview(const AppModel &model, const Profiles &before)
{
    const std::optional<SessionImportPreview> &preview = model.importPreview();
    require(preview && preview->archive.profiles().size() == 1 &&
                std::ranges::any_of(preview->notices,
                                    [](const kit::WindowsImportNotice &notice) {
                                        return notice.message.find("Windows Brisnel is not migrated") !=
                                               std::string::npos;
                                    }) &&
                model.connections() == before && startedNothing(model),
            reviewFailed);
}

// Forwarding on, agent authentication off and no agent source: the two choices stay apart.
bool forwardsWithoutAgent(const Profiles &imported)
{
    const auto session =
        std::ranges::find(imported, std::string_view(sessionName), &kit::ConnectionProfile::name);
    if (session == imported.end())
        return false;
    const kit::ConnectionOptions options = session->connectionOptions();
    return options.agentForwarding == true &&
           options.agentAuthentication == kit::AgentAuthentication::disabled && !options.agentSource;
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
    model.showConfiguration(false);
    Task<> preview = previewForReview(model, file);
    co_await preview;
    checkReview(model, before);
    const kit::SessionArchive reviewed = model.importPreview()->archive;
    Task<> captured = captureReviewPair(reviewSheet(model), directory, "review");
    co_await captured;
    model.setImportPreview(std::nullopt);
    require(reloadStoredSessions().connections == before, cancelFailed);

    UndoRegistry *undo = configurationUndo(model);
    require(undo, undoUnavailable);
    undo->removeAllActions();
    model.importSessions(reviewed, kit::SessionImportPolicy::keepExisting, undo);
    const Profiles imported = model.connections();
    require(imported.size() == 2 && reloadStoredSessions().connections == imported &&
                forwardsWithoutAgent(imported) && startedNothing(model),
            importLost);
    undo->undo();
    require(model.connections() == before, undoFailed);
    undo->redo();
    require(model.connections() == imported && reloadStoredSessions().connections == imported, redoFailed);
    printLine("PASS reviewed Windows AgentFwd conversion, Cancel/import/reload/Undo/Redo retain independent "
              "choice without starting/importing an agent or opening a connection");
}

Task<> windowsAgentForwardingSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, importAgentForwarding(model, directory),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
