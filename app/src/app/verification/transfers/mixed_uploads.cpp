/*
 * The "mixed-uploads" suite's frame (mixed_uploads.h) and its first block: the fixture step,
 * the local root and remote target made fresh, the tree, then the upload started from the File
 * Transfer window and replayed by Restart after its fields, its profile and the draft were
 * edited. The remote target lies in the fixture folder, which the loopback server serves at
 * the same paths.
 */
#include "app/verification/transfers/mixed_uploads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/verification/transfers/wildcard_steps.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const FixtureRule mixedUploadFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key, FixturePathCheck::dataFolder},
    false,
    "Missing private mixed-upload fixture",
    "Mixed uploads require private fixtures",
};

// Shell punctuation between the space and κ, so that a name passed through a shell breaks.
constexpr char rootTail[] = " ;$'\u03ba";
constexpr char treeChanged[] = "Mixed tree bytes/names/file times/source changed";

void fillForm(FileTransferModel &form, const MixedUploads &run)
{
    form.setMixedUpload(true);
    form.setRecursive(true);
    form.setLocalFile(run.tree.roots[0]);
    form.setAdditionalLocalFiles({run.tree.roots[1], run.tree.roots[2]});
    form.setRemotePath(run.target.native());
    form.setPreserveFileTimes(true);
}

// What a Restart must not read: the form emptied onto another host, the draft on a third.
void editSetup(FileTransferModel &form, AppModel &model)
{
    form.setMixedUpload(false);
    form.setRecursive(false);
    form.setLocalFile(std::nullopt);
    form.setAdditionalLocalFiles({});
    form.setRemotePath("/unused");
    form.setProfile(decoyDraft());
    form.setPreserveFileTimes(false);
    model.setDraft(decoyDraft());
}

Task<> checkMainUploadAndRestart(MixedUploads &run, const std::string &directory)
{
    run.transfers = &showTransferForm(run.model, run.profile, "Missing mixed-upload setup");
    FileTransferModel &form = run.transfers->model();
    fillForm(form, run);
    const kit::FileTransferRequest expected = run.expected();
    TerminalWindowController &window = startFromForm(
        run.model, form,
        [&](const kit::FileTransferRequest &entered) {
            return entered == expected && entered.isMixedUpload();
        },
        "Mixed native setup lost operation snapshot: ");
    Task<> first = finishMixedUpload(window);
    co_await first;
    if (!containsText(terminalText(window), "Transfer completed."))
        throw kit::ProfileError("Mixed upload failed: " + terminalText(window));
    verifyMixedUpload(run);
    makeSnapshotFolder(directory);
    Task<> captured = captureAppearancePair(&run.transfers->window(), directory, "mixed-upload-ready");
    co_await captured;

    writeWholeFile(run.preservedExtra, preserveMarker);
    editSetup(form, run.model);
    run.model.reconnect();
    require(window.workspace().transfer == expected, "Restart lost captured mixed roots/options");
    Task<> replayed = finishMixedUpload(window);
    co_await replayed;
    verifyMixedUpload(run);
    require(containsText(terminalText(window), "Transfer completed.") &&
                readWholeFile(run.preservedExtra) == preserveMarker,
            "Restart mixed upload failed or removed existing remote contents");
    printPass("native mixed file plus two folders preserve literal root/nested names, binary/hidden/empty "
              "bytes/directories and file times; captured Restart ignores edited setup/draft and merges "
              "without deleting extra remote file");
}

Task<> runMixedUploads(AppModel &model, std::string directory)
{
    const TransferFixture fixture = readTransferFixture(mixedUploadFixture, model);
    const std::filesystem::path localRoot = literalPath(fixture.dataFolder, "local*?[]\\ \u03ba");
    const std::filesystem::path target = literalPath(fixture.folder, "mixed-target*?[]\\ \u03ba");
    makeFolder(localRoot);
    makeFolder(target);
    MixedUploads run{.model = model,
                     .fixture = fixture,
                     .profile = loopbackProfile(fixture),
                     .localRoot = localRoot,
                     .target = target,
                     .tree = mixedTree(localRoot, rootTail),
                     .transfers = nullptr,
                     .preservedExtra = {}};
    run.preservedExtra = literalPath(target, run.tree.roots[1].filename().native() + "/preserved-extra");
    makeMixedTree(run.tree);
    Task<> main = checkMainUploadAndRestart(run, directory);
    co_await main;
    Task<> cancel = checkNonDirectoryAndCancel(run);
    co_await cancel;
    Task<> closing = checkPreflightAndClose(run, directory);
    co_await closing;
    model.disconnectAll();
}

} // namespace

kit::FileTransferRequest MixedUploads::request(const std::filesystem::path &first,
                                               std::vector<std::filesystem::path> others,
                                               const std::filesystem::path &remote, bool preserve) const
{
    return {profile, kit::TransferDirection::upload, first, remote.native(), std::move(others), true,
            preserve};
}

kit::FileTransferRequest MixedUploads::expected() const
{
    return request(tree.roots[0], {tree.roots[1], tree.roots[2]}, target, true);
}

void verifyMixedUpload(const MixedUploads &run)
{
    for (const MixedFile &file : run.tree.files) {
        const std::filesystem::path remote = literalPath(run.target, file.relative);
        require(readWholeFile(remote) == file.bytes, treeChanged);
        const auto modified = probeFile(remote).modified;
        const auto apart = modified > run.tree.time ? modified - run.tree.time : run.tree.time - modified;
        require(apart < 1s && readWholeFile(file.source) == file.bytes, treeChanged);
    }
    const std::filesystem::path empty =
        literalPath(run.target, run.tree.roots[2].filename().native() + "/empty-dir*?[]");
    require(probeFile(empty).kind == FileKind::folder, "Mixed upload lost an empty directory");
}

Task<> finishMixedUpload(TerminalWindowController &window)
{
    TransferWait wait = stoppingWait({1000, 20ms}, "Mixed upload did not finish", true);
    wait.rereadSession = true;
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
}

Task<> mixedUploadSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runMixedUploads(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
