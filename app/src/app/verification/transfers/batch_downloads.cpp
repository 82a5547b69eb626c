/*
 * The "batch-downloads" suite's set-up and entry, and the pieces its phases share
 * (batch_downloads.h). APP_BATCH_DOWNLOAD_REMAINING=1 runs the later phases only.
 */
#include "app/verification/transfers/batch_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include <cstdlib>
#include <string_view>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const FixtureRule batchDownloadFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key, FixturePathCheck::dataFolder},
    false,
    "Missing private batch-download fixture",
    "Batch downloads require private fixtures",
};

// A backslash (part of the name), a space, "folder", a space, κ, ";$'": 20 bytes.
constexpr char sourceFolderName[] = "source\\ folder \u03ba;$'";
// 13 bytes: "first", a backslash, " ;$'", κ and a final backslash.
constexpr char firstSourceName[] = "first\\ ;$'\u03ba\\";
// 26 bytes, hidden.
constexpr char secondSourceName[] = ".hidden \u03b4\u03b5\u03cd\u03c4\u03b5\u03c1\u03bf.bin";
constexpr std::chrono::seconds sourceTime{1600000123};
constexpr auto beforeFirstPhase = 50ms;

bool remainingOnly()
{
    const char *value = std::getenv("APP_BATCH_DOWNLOAD_REMAINING");
    return value && std::string_view(value) == "1";
}

BatchDownloads prepare(AppModel &model)
{
    const TransferFixture fixture = readTransferFixture(batchDownloadFixture, model);
    const std::chrono::sys_time<std::chrono::nanoseconds> time{sourceTime};
    BatchDownloads run{
        .model = model,
        .fixture = fixture,
        .profile = loopbackProfile(fixture),
        .form = nullptr,
        .sources = {{{fixture.path(sourceFolderName) / firstSourceName, bytePattern(131073), time},
                     {fixture.path(secondSourceName), bytePattern(65537, 127), time}}}};
    makeFolder(fixture.path(sourceFolderName));
    for (const BatchSource &source : run.sources) {
        writeWholeFile(source.path, source.content);
        setModified(source.path, source.time);
    }
    return run;
}

Task<> checkBatchDownloads(AppModel &model, std::string directory)
{
    BatchDownloads run = prepare(model);
    model.setDraft(run.profile);
    model.showFileTransfer();
    require(model.transferController() != nullptr, "Missing batch-download setup");
    run.form = &model.transferController()->model();
    if (!remainingOnly()) {
        run.form->setDirection(kit::TransferDirection::download);
        Task<> settled = sleepFor(beforeFirstPhase);
        co_await settled;
        Task<> first = checkBatchFormAndRestart(run);
        co_await first;
        Task<> second = checkFailingBatchSources(run);
        co_await second;
    }
    Task<> later = checkBatchCancelAndConflict(run);
    co_await later;
    Task<> last = checkBatchMaximumPreflightAndCapture(run, std::move(directory));
    co_await last;
    model.disconnectAll();
}

} // namespace

kit::FileTransferRequest BatchDownloads::batch(std::string_view destination,
                                               const std::filesystem::path &first,
                                               std::vector<std::filesystem::path> further) const
{
    kit::FileTransferRequest request{profile, kit::TransferDirection::download, local(destination),
                                     first.native()};
    request.preserveFileTimes = true;
    for (const std::filesystem::path &path : further)
        request.additionalRemotePaths.push_back(path.native());
    return request;
}

Task<> finishBatchDownload(TerminalWindowController &window, bool trust)
{
    TransferWait wait;
    wait.rounds = {1000, 20ms};
    wait.timeout = "Batch download did not finish";
    wait.verificationButton = trust ? connectOnceButton : cancelButton;
    wait.stopOnTimeout = true;
    wait.settle = 0ms;
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
}

void verifyBatchFolder(const std::filesystem::path &folder, const std::array<BatchSource, 2> &sources)
{
    require(probeFile(folder).mode == 0700, "Batch folder mode was not private");
    for (const BatchSource &source : sources) {
        const std::filesystem::path copy = folder / source.path.filename();
        const FileProbe probe = probeFile(copy);
        const std::string bytes = readWholeFile(copy);
        const auto apart =
            probe.modified > source.time ? probe.modified - source.time : source.time - probe.modified;
        require(bytes == source.content && probe.mode == 0600 && apart < std::chrono::seconds(1),
                "Batch bytes/names/private mode/time changed");
    }
}

TerminalWindowController &startBatch(BatchDownloads &run, const kit::FileTransferRequest &request,
                                     std::string_view failure)
{
    return launchTransfer(run.model, request, failure);
}

Task<> batchDownloadSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = checkBatchDownloads(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
