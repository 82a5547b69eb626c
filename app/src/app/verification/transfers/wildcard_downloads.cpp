/*
 * The literal-name download suite (wildcard_downloads.h) and its entry. The remote tree lies in
 * the fixture folder, which the loopback server serves at the same paths, so the suite enters
 * those paths and reads the sources back on disk; the targets lie in the data folder.
 */
#include "app/verification/transfers/wildcard_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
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

#include <filesystem>
#include <vector>

namespace app::verification {

namespace {

namespace names = wildcard::download;
using kit::TransferDirection;

const FixtureRule wildcardFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key, FixturePathCheck::dataFolder},
    false,
    "Missing private wildcard-name fixture",
    "Wildcard-name checks require private fixtures",
};

constexpr char filesChanged[] = "Literal wildcard-name bytes/private mode changed";

struct Case {
    std::string word;
    std::vector<std::string_view> sources; // names in the remote root
    std::string_view verified; // below the target; empty: the target itself
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> all{
        {"file", {names::firstFile}, {}},
        {"batch", {names::firstFile, wildcard::secondFile}, names::firstFile},
        {"folder", {names::folder}, wildcard::leafPath},
    };
    return all;
}

struct Downloads {
    AppModel &model;
    TransferFixture fixture;
    WaitSleep sleep;
    std::string pattern = bytePattern(wildcard::patternSize);
    std::filesystem::path remote = fixture.path(wildcard::remoteRoot);
    std::filesystem::path local = literalPath(fixture.dataFolder, wildcard::localRoot);
    FileTransferController *transfers = nullptr;

    std::filesystem::path target(const Case &item) const
    {
        return literalPath(local, "saved-" + item.word + std::string(names::targetSuffix));
    }
    std::vector<std::string> sourcePaths(const Case &item) const
    {
        std::vector<std::string> paths;
        for (const std::string_view name : item.sources)
            paths.push_back(literalPath(remote, name).native());
        return paths;
    }
};

void makeRemoteTree(const Downloads &run)
{
    makeFolder(run.remote);
    makeFolder(run.local);
    writeWholeFile(literalPath(run.remote, names::firstFile), run.pattern);
    writeWholeFile(literalPath(run.remote, wildcard::secondFile), wildcard::secondBytes);
    writeWholeFile(literalPath(run.remote, names::decoyFile), names::decoyBytes);
    const std::filesystem::path folder = literalPath(run.remote, names::folder);
    kit::posix::createFolders(literalPath(folder, wildcard::leafPath).parent_path());
    writeWholeFile(literalPath(folder, wildcard::leafPath), run.pattern);
    writeWholeFile(literalPath(folder, wildcard::hiddenFile), "");
    const std::filesystem::path decoys = literalPath(run.remote, names::decoyFolder);
    makeFolder(decoys);
    writeWholeFile(literalPath(decoys, names::decoyInFolder), names::decoyBytes);
}

// The form filled in for the case and started: the sources one per line.
TerminalWindowController &startCase(Downloads &run, const Case &item)
{
    FileTransferModel &form = run.transfers->model();
    const std::vector<std::string> sources = run.sourcePaths(item);
    std::string lines;
    for (const std::string &path : sources)
        lines += (lines.empty() ? "" : "\n") + path;
    form.setRecursive(item.word == "folder");
    form.setBatchDownload(item.word == "batch");
    form.setLocalFile(run.target(item));
    form.setRemotePath(lines);
    return startFromForm(
        run.model, form,
        [&sources](const kit::FileTransferRequest &request) { return request.remotePaths() == sources; },
        "Native wildcard-name setup changed literal sources: ");
}

void checkCase(const Downloads &run, const Case &item)
{
    const std::filesystem::path target = run.target(item);
    const std::filesystem::path verified =
        item.verified.empty() ? target : literalPath(target, item.verified);
    if (readWholeFile(verified) != run.pattern || probeFile(verified).mode != 0600)
        throw kit::ProfileError(filesChanged);
    if (item.word == "batch") {
        if (readWholeFile(literalPath(target, wildcard::secondFile)) != wildcard::secondBytes ||
            !holdsOnly(target, {names::firstFile, wildcard::secondFile}))
            throw kit::ProfileError("Batch expanded a wildcard or changed literal names");
    }
    if (item.word == "folder" &&
        (!readWholeFile(literalPath(target, wildcard::hiddenFile)).empty() ||
         probeFile(literalPath(target, names::decoyInFolder)).kind != FileKind::missing))
        throw kit::ProfileError("Folder expanded source pattern or lost hidden/empty entry");
    if (item.word != "file") {
        const FileProbe folder = probeFile(target);
        if (folder.kind != FileKind::folder || folder.mode != 0700)
            throw kit::ProfileError("Literal folder publication lost private mode");
    }
}

Task<> runCase(Downloads &run, const Case &item, const std::string &directory)
{
    TerminalWindowController &window = startCase(run, item);
    Task<> ended =
        finishLiteralCase(window, "Literal wildcard-name transfer failed: " + item.word + " ", run.sleep);
    co_await ended;
    checkCase(run, item);
    printPass("native " + item.word +
              " download preserves literal wildcard/bracket/backslash/Unicode/shell names and binary/private "
              "modes; decoys not expanded, local parent/target metacharacters retained");
    Task<> pair = captureAppearancePair(&run.transfers->window(), directory, "literal-wildcard-" + item.word,
                                        {}, run.sleep);
    co_await pair;
}

void checkFinalState(const Downloads &run)
{
    const std::filesystem::path folder = literalPath(run.remote, names::folder);
    const std::filesystem::path decoys = literalPath(run.remote, names::decoyFolder);
    const bool kept = readWholeFile(literalPath(run.remote, names::firstFile)) == run.pattern &&
                      readWholeFile(literalPath(run.remote, wildcard::secondFile)) == wildcard::secondBytes &&
                      readWholeFile(literalPath(run.remote, names::decoyFile)) == names::decoyBytes &&
                      readWholeFile(literalPath(folder, wildcard::leafPath)) == run.pattern &&
                      readWholeFile(literalPath(decoys, names::decoyInFolder)) == names::decoyBytes;
    if (!kept || !noStagingLeft(run.local) || !noPersistentTrust(run.model) || !agentStopped(run.model))
        throw kit::ProfileError(
            "Wildcard-name transfer changed source/decoy, persisted trust or retained private stage");
    printPass(
        "literal wildcard-name sources/decoys preserved; staging/trust/agent cleanup verified. No system "
        "clipboard access.");
}

} // namespace

Task<> runWildcardDownloadSnapshots(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    Downloads run{.model = model, .fixture = readTransferFixture(wildcardFixture, model), .sleep = sleep};
    makeRemoteTree(run);
    run.transfers = &showTransferForm(model, loopbackProfile(run.fixture), "Missing native transfer setup");
    run.transfers->model().setDirection(TransferDirection::download);
    makeSnapshotFolder(directory);
    for (const Case &item : cases()) {
        Task<> done = runCase(run, item, directory);
        co_await done;
    }
    checkFinalState(run);
    model.disconnectAll();
}

Task<> wildcardDownloadSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runWildcardDownloadSnapshots(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
