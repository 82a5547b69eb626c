/*
 * The literal-name upload suite (wildcard_uploads.h) and its entry. The local tree lies in the
 * data folder; the remote root lies in the fixture folder, which the loopback server serves at
 * the same paths, so the suite reads the uploads back on disk.
 */
#include "app/verification/transfers/wildcard_uploads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/verification/transfers/wildcard_names.h"
#include "app/verification/transfers/wildcard_steps.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"
#include "kit/transfer/file_transfer_request.h"

#include <QPointer>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace app::verification {

namespace {

namespace names = wildcard::upload;

const FixtureRule uploadFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key, FixturePathCheck::dataFolder},
    false,
    "Missing private literal-upload fixture",
    "Literal uploads require private fixtures",
};

constexpr char layoutMessage[] = "Layout-only fixture; no source is opened and no connection starts.";

struct Uploads {
    AppModel &model;
    TransferFixture fixture;
    WaitSleep sleep;
    std::string pattern = bytePattern(wildcard::patternSize);
    kit::ConnectionProfile profile = loopbackProfile(fixture);
    std::filesystem::path local = literalPath(fixture.dataFolder, wildcard::localRoot);
    std::filesystem::path remote = fixture.path(wildcard::remoteRoot);
    FileTransferController *transfers = nullptr;

    std::filesystem::path first() const { return literalPath(local, names::firstFile); }
    std::filesystem::path second() const { return literalPath(local, wildcard::secondFile); }
    std::filesystem::path folder() const { return literalPath(local, names::folder); }
    std::filesystem::path target(std::string_view word) const
    {
        return literalPath(remote, "saved-" + std::string(word) + std::string(names::targetSuffix));
    }
};

Task<> runLayoutOnly(AppModel &model, const std::string &directory, WaitSleep sleep)
{
    kit::ConnectionProfile profile = decoyDraft();
    profile.username = kFixtureUser;
    FileTransferModel &form = showTransferForm(model, profile, "Missing upload layout tool").model();
    form.setLocalFile(std::filesystem::path(std::string(names::layoutSource)));
    form.setRemotePath(std::string(names::layoutDestination));
    form.setMessage(layoutMessage);
    makeSnapshotFolder(directory);
    Task<> pair = captureAppearancePair(&model.transferController()->window(), directory,
                                        "literal-upload-file", {}, sleep);
    co_await pair;
}

void makeLocalTree(const Uploads &run)
{
    makeFolder(run.local);
    makeFolder(run.remote);
    writeWholeFile(run.first(), run.pattern);
    writeWholeFile(run.second(), wildcard::secondBytes);
    writeWholeFile(literalPath(run.local, names::decoyFile), names::decoyBytes);
    writeWholeFile(literalPath(run.local, names::missingDecoy), names::decoyBytes);
    kit::posix::createFolders(literalPath(run.folder(), wildcard::leafPath).parent_path());
    writeWholeFile(literalPath(run.folder(), wildcard::leafPath), run.pattern);
    writeWholeFile(literalPath(run.folder(), wildcard::hiddenFile), "");
    writeWholeFile(literalPath(run.remote, names::remoteDecoy), names::decoyBytes);
}

// The form filled in for the case and started; the request must name the target as entered.
TerminalWindowController &startCase(Uploads &run, std::string_view word)
{
    const std::filesystem::path target = run.target(word);
    if (word == "batch")
        makeFolder(target);
    FileTransferModel &form = run.transfers->model();
    form.setLocalFile(word == "folder" ? run.folder() : run.first());
    form.setAdditionalLocalFiles(word == "batch" ? std::vector{run.second()}
                                                 : std::vector<std::filesystem::path>{});
    form.setRecursive(word == "folder");
    form.setRemotePath(target.native());
    return startFromForm(
        run.model, form,
        [&target](const kit::FileTransferRequest &request) { return request.remotePath == target.native(); },
        "Literal upload setup rejected source/target: ");
}

void checkCase(const Uploads &run, std::string_view word)
{
    const std::filesystem::path target = run.target(word);
    const std::filesystem::path primary = word == "file"    ? target
                                          : word == "batch" ? literalPath(target, names::firstFile)
                                                            : literalPath(target, wildcard::leafPath);
    if (readWholeFile(primary) != run.pattern)
        throw kit::ProfileError("Literal upload changed names/bytes");
    if (word == "batch") {
        if (readWholeFile(literalPath(target, wildcard::secondFile)) != wildcard::secondBytes ||
            !holdsOnly(target, {names::firstFile, wildcard::secondFile}))
            throw kit::ProfileError("Batch upload expanded a local pattern or changed names");
    }
    if (word == "folder" && !readWholeFile(literalPath(target, wildcard::hiddenFile)).empty())
        throw kit::ProfileError("Folder upload lost literal hidden/empty file");
}

Task<> runCase(Uploads &run, std::string word, const std::string &directory)
{
    TerminalWindowController &window = startCase(run, word);
    Task<> ended = finishLiteralCase(window, "Literal upload failed: " + word + " ", run.sleep);
    co_await ended;
    checkCase(run, word);
    printPass("native " + word +
              " upload keeps literal local parent/source/nested and remote target names, combining marks, "
              "binary/hidden/empty bytes; matching decoys not selected");
    Task<> pair =
        captureAppearancePair(&run.transfers->window(), directory, "literal-upload-" + word, {}, run.sleep);
    co_await pair;
}

// A missing source that looks like a pattern, alone and behind the first file: refused before
// any helper, with the last upload's window and session left as they were.
void checkMissingRefused(Uploads &run)
{
    const std::size_t windows = run.model.terminalWindows().size();
    const QPointer<TerminalSession> session = run.model.session();
    const std::filesystem::path missing = literalPath(run.local, names::missingSource);
    const std::vector<std::vector<std::filesystem::path>> lists{{missing}, {run.first(), missing}};
    for (const std::vector<std::filesystem::path> &list : lists) {
        const kit::FileTransferRequest request(run.profile, kit::TransferDirection::upload, list.front(),
                                               run.remote.native(), {list.begin() + 1, list.end()});
        const bool started = run.model.startTransfer(request, nullptr);
        if (started || run.model.terminalWindows().size() != windows || !session ||
            run.model.session() != session.data() ||
            !containsText(session->copy(true), "Transfer completed."))
            throw kit::ProfileError(
                "Missing pattern-like source expanded matching decoy or replaced terminal");
    }
}

void checkFinalState(const Uploads &run)
{
    const bool kept = readWholeFile(run.first()) == run.pattern &&
                      readWholeFile(run.second()) == wildcard::secondBytes &&
                      readWholeFile(literalPath(run.folder(), wildcard::leafPath)) == run.pattern &&
                      readWholeFile(literalPath(run.local, names::decoyFile)) == names::decoyBytes &&
                      readWholeFile(literalPath(run.local, names::missingDecoy)) == names::decoyBytes &&
                      readWholeFile(literalPath(run.remote, names::remoteDecoy)) == names::decoyBytes;
    if (!kept || !noPersistentTrust(run.model) || !agentStopped(run.model))
        throw kit::ProfileError("Literal upload modified source/decoys or persisted trust/agent state");
    printPass(
        "missing single/batch pattern-like sources reject before helpers despite matching decoys; prior "
        "terminal/source/remote decoys/trust preserved, no agent/clipboard access");
}

} // namespace

Task<> runWildcardUploadSnapshots(AppModel &model, std::string directory,
                                  std::optional<std::string> layoutOnly, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    if (layoutOnly == "1") {
        Task<> layout = runLayoutOnly(model, directory, sleep);
        co_await layout;
        co_return;
    }
    Uploads run{.model = model, .fixture = readTransferFixture(uploadFixture, model), .sleep = sleep};
    makeLocalTree(run);
    run.transfers = &showTransferForm(model, run.profile, "Missing native upload setup");
    makeSnapshotFolder(directory);
    for (const char *word : {"file", "batch", "folder"}) {
        Task<> done = runCase(run, word, directory);
        co_await done;
    }
    checkMissingRefused(run);
    checkFinalState(run);
    model.disconnectAll();
}

Task<> wildcardUploadSnapshots(AppModel &model, const std::string &directory, bool)
{
    const char *value = std::getenv(literalUploadLayoutVariable);
    Task<> scenario = runWildcardUploadSnapshots(model, directory,
                                                 value ? std::optional<std::string>(value) : std::nullopt);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
