/*
 * The Windows import of SSH command and no-shell sessions ("windows-ssh-session"): a session
 * with a remote command and no pseudo-terminal and one with no shell, reviewed beside a seeded
 * "Existing" without the command text in the report, captured light and dark with focus,
 * cancelled, imported with Keep Existing, reloaded, undone and redone; the modes and the
 * retained command are plain settings, and nothing connects.
 */
#include "app/application/app_model.h"
#include "app/verification/core/migration_review.h"
#include "app/verification/core/registry_export.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/windowsimport/keep_existing_import.h"

#include "kit/files/posix_file.h"

#include <algorithm>

namespace app::verification {

namespace {

constexpr char inactiveCommand[] = "printf 'INACTIVE_COMMAND'";

const KeepExistingSentences sentences{.undoUnavailable = "Missing SSH migration Undo manager",
                                      .imported =
                                          "SSH migration did not preserve choices or started a connection",
                                      .undo = "SSH migration Undo lost original data",
                                      .redo = "SSH migration Redo lost settings"};

std::string sshSessionsExport()
{
    const std::vector<RegistrySection> sections{
        {sessionSectionPath("Command"),
         {{"HostName", std::string("command.example.com")},
          {"RemoteCommand", std::string("printf 'REVIEW_ONLY'")},
          {"NoPTY", 1u}}},
        {sessionSectionPath("NoShell"),
         {{"HostName", std::string("noshell.example.com")},
          {"SshNoShell", 1u},
          {"RemoteCommand", std::string(inactiveCommand)}}},
    };
    return registryExport(sections, {.finalLineFeed = false});
}

bool namesCommandMode(const kit::WindowsImportNotice &notice)
{
    return notice.message.starts_with("RemoteCommand") || notice.message.starts_with("SshNoShell");
}

bool reviewHolds(const AppModel &model, const SessionImportPreview &preview, const Profiles &before)
{
    return preview.archive.profiles().size() == 2 &&
           std::ranges::count_if(preview.notices, namesCommandMode) == 2 &&
           !reportLeaks(reviewReport(preview.notices), "REVIEW_ONLY") && model.connections() == before &&
           model.terminalWindows().empty();
}

bool hasMode(const kit::ConnectionProfile *session, kit::SSHSessionMode mode)
{
    return session && session->connectionOptions().sshSessionMode == mode;
}

bool importHolds(const AppModel &model, const Profiles &imported)
{
    const kit::ConnectionProfile *noShell = firstNamed(imported, "NoShell");
    return imported.size() == 3 && reloadStoredSessions().connections == imported &&
           hasMode(firstNamed(imported, "Command"), kit::SSHSessionMode::command) &&
           hasMode(noShell, kit::SSHSessionMode::forwardingOnly) &&
           noShell->connectionOptions().remoteCommand == inactiveCommand && model.terminalWindows().empty();
}

Task<> importSSHSessions(AppModel &model, std::string directory)
{
    kit::posix::createFolders(directory);
    const std::filesystem::path file = model.dataFolder() / "SSH sessions.reg";
    writeRegistryExport(file, sshSessionsExport());
    const Profiles before{seedSavedSession(model, "Existing", "existing.example.com")};
    Task<kit::SessionArchive> reviewing = checkedReview(
        model, file, [&](const SessionImportPreview &preview) { return reviewHolds(model, preview, before); },
        "SSH migration review wrote data, opened a connection or exposed command values");
    const kit::SessionArchive reviewed = co_await reviewing;
    Task<> cancelling = captureAndCancel(model, directory, before, "Cancel changed SSH migration storage",
                                         "review", {.requireFocus = true, .keyAndSettle = std::nullopt});
    co_await cancelling;
    importKeepingExisting(
        model, reviewed, before, [&](const Profiles &imported) { return importHolds(model, imported); },
        sentences);
    printLine("PASS Windows command/no-shell review, Cancel, import/reload and Undo/Redo retain settings "
              "without executing them; report omits command values");
}

} // namespace

Task<> windowsSSHSessionSnapshots(AppModel &model, const std::string &directory, bool)
{
    co_await concludeSnapshotScenario(model, importSSHSessions(model, directory),
                                      "SNAPSHOT done " + directory);
}

} // namespace app::verification
