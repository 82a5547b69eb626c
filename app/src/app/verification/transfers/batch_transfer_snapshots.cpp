/*
 * The "batch-transfers" suite: two files with shell characters, quotes and a Greek letter in
 * their names uploaded into one folder in one helper run, the captured request restarted after
 * a decoy draft, a two-file upload onto an existing file refused by the helper, three bad local
 * sources refused before any helper starts, and the File Transfer window captured twice.
 */
#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"
#include "kit/transfer/file_transfer_request.h"

#include <filesystem>

namespace app::verification {

namespace {

const FixtureRule batchFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath, FixtureKey::root},
    {FixturePathCheck::root, FixturePathCheck::key},
    false,
    "Missing private batch fixture",
    "Batch fixture must be private",
};

constexpr char firstName[] = "first ;$quoted'.bin";
constexpr char secondName[] = "second Unicode \u03ba.bin";
constexpr char uploadFolderName[] = "remote directory ;$'\u03ba";
constexpr std::string_view preservedText = "preserve remote file";

struct BatchRun {
    AppModel &model;
    TransferFixture fixture;
    kit::ConnectionProfile profile = loopbackProfile(fixture);
    std::string first = bytePattern(131072);
    std::string second = bytePattern(65537, 127);
    std::filesystem::path uploadFolder = fixture.path(uploadFolderName);

    kit::FileTransferRequest upload(const std::filesystem::path &extra,
                                    const std::filesystem::path &target) const
    {
        return {profile, kit::TransferDirection::upload, fixture.path(firstName), target.native(), {extra}};
    }
    kit::FileTransferRequest intoFolder() const { return upload(fixture.path(secondName), uploadFolder); }
    bool copiesHold(std::string_view firstBytes, std::string_view secondBytes) const
    {
        return readWholeFile(uploadFolder / firstName) == firstBytes &&
               readWholeFile(uploadFolder / secondName) == secondBytes;
    }
};

Task<> finishBatch(TerminalWindowController &window)
{
    TransferWait wait;
    wait.timeout = "Batch fixture did not finish";
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
}

Task<> checkUploadAndRestart(BatchRun &run)
{
    TerminalWindowController &window =
        launchTransfer(run.model, run.intoFolder(), "Batch upload did not launch");
    Task<> uploaded = finishBatch(window);
    co_await uploaded;
    require(run.copiesHold(run.first, run.second), "Batch upload bytes changed");
    require(containsText(terminalText(window), "Transfer completed."), "Batch completion missing");
    printPass("actual single-connection two-file SFTP upload preserves binary bytes and literal "
              "Unicode/shell-metacharacter names");

    writeWholeFile(run.uploadFolder / firstName, "replace on retry");
    writeWholeFile(run.uploadFolder / secondName, "replace on retry");
    run.model.setDraft(decoyDraft());
    run.model.reconnect();
    require(window.workspace().transfer == run.intoFolder(), "Batch Retry lost immutable sources/settings");
    Task<> retried = finishBatch(window);
    co_await retried;
    require(run.copiesHold(run.first, run.second), "Batch retry changed files");
    printPass("Restart retains every batch source and connection despite unrelated draft edits");
}

Task<> checkRefusals(BatchRun &run)
{
    const std::filesystem::path notFolder = run.fixture.path("not-a-directory");
    writeWholeFile(notFolder, preservedText);
    TerminalWindowController &window =
        launchTransfer(run.model, run.upload(run.fixture.path(secondName), notFolder),
                       "Remote-directory failure did not launch");
    Task<> refused = finishBatch(window);
    co_await refused;
    require(readWholeFile(notFolder) == preservedText &&
                containsText(terminalText(window), "Transfer failed"),
            "Batch target was not required to be a directory");

    std::filesystem::create_symlink(run.fixture.path(secondName), run.fixture.path("source-link"));
    for (const std::filesystem::path &bad :
         {run.fixture.path("source-link"), run.uploadFolder, run.fixture.path("missing-source")})
        require(!run.model.startTransfer(run.upload(bad, run.uploadFolder), nullptr) &&
                    run.model.terminalController() == &window,
                "Invalid batch source launched or replaced a session");
    require(readWholeFile(run.fixture.path(firstName)) == run.first &&
                readWholeFile(run.fixture.path(secondName)) == run.second && noPersistentTrust(run.model),
            "Batch changed sources or persistent trust");
    printPass(
        "existing non-directory remote target preserves bytes; symlink/directory/missing local sources fail "
        "before network; sources/trust unchanged");
}

Task<> captureFilledForm(BatchRun &run, std::string directory)
{
    FileTransferController *transfers = run.model.transferController();
    require(transfers != nullptr, "Missing batch setup window");
    FileTransferModel &form = transfers->model();
    form.untrack();
    form.setProfile(run.profile);
    form.setLocalFile(run.fixture.path(firstName));
    form.setAdditionalLocalFiles({run.fixture.path(secondName)});
    form.setRemotePath("/home/test/upload directory");
    form.setMessage("Two-file upload verified. Progress and SSH dialogs use the transfer terminal.");
    kit::posix::createFolders(directory);
    Task<> captured = captureAppearancePair(&transfers->window(), std::move(directory), "batch-upload");
    co_await captured;
}

Task<> checkBatchTransfers(AppModel &model, std::string directory)
{
    BatchRun run{.model = model, .fixture = readTransferFixture(batchFixture, model)};
    writeWholeFile(run.fixture.path(firstName), run.first);
    writeWholeFile(run.fixture.path(secondName), run.second);
    makeFolder(run.uploadFolder);
    model.showFileTransfer();
    Task<> uploaded = checkUploadAndRestart(run);
    co_await uploaded;
    Task<> refusals = checkRefusals(run);
    co_await refusals;
    Task<> captured = captureFilledForm(run, std::move(directory));
    co_await captured;
    model.disconnectAll();
}

} // namespace

Task<> batchTransferSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = checkBatchTransfers(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
