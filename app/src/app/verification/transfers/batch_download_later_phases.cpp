/*
 * The later phases of the "batch-downloads" suite (batch_downloads.h): a running two-file batch
 * stopped once its second file is partly staged; a hard link planted at a staged name while
 * the helper waits at the host-key sheet; the 32-file maximum; a one-line form and duplicate
 * names refused before any helper; no stage or trust left; the form captured in three states.
 */
#include "app/verification/transfers/batch_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"

#include <filesystem>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr std::uintmax_t largeSize = 8 * 1024 * 1024;
constexpr std::size_t maximumFiles = 32;
constexpr std::string_view sentinelBytes = "PRESERVE_HARDLINK";
constexpr auto formSettles = 50ms;

bool absent(const std::filesystem::path &path) { return probeFile(path).kind == FileKind::missing; }

std::string lastCharacters(const std::string &text, std::size_t count)
{
    return text.size() > count ? text.substr(text.size() - count) : text;
}

// The first file staged and the second present but short of its size.
bool secondPartlyStaged(const BatchDownloads &run)
{
    const std::optional<std::filesystem::path> stage = firstStageIn(run.fixture.dataFolder);
    if (!stage)
        return false;
    const std::filesystem::path download = *stage / "download";
    try {
        if (probeFile(download / run.sources[0].path.filename()).kind == FileKind::missing)
            return false;
        const FileProbe second = probeFile(download / "large-second.bin");
        return second.kind == FileKind::regular && second.size >= 1 && second.size < largeSize;
    } catch (const std::system_error &) {
        return false;
    }
}

Task<> checkActiveCancel(BatchDownloads &run)
{
    const std::filesystem::path marker = run.fixture.path("slow-download");
    const std::filesystem::path large = run.fixture.path("large-second.bin");
    writeWholeFile(marker, "");
    const std::string largeBytes(largeSize, '\x5b');
    writeWholeFile(large, largeBytes);
    TerminalWindowController &window =
        startBatch(run, run.batch("active-cancelled-batch", run.sources[0].path, {large}),
                   "Active batch Cancel did not launch");
    bool interrupted = false;
    TransferWait wait;
    wait.rounds = {1000, 20ms};
    wait.settle = 0ms;
    wait.until = [&] {
        if (!secondPartlyStaged(run))
            return false;
        window.workspace().session().stop();
        return interrupted = true;
    };
    try {
        Task<> watched = waitForTransferEnd(window, std::move(wait));
        co_await watched;
    } catch (const kit::ProfileError &) {
        // the polls ran out with the helper still there: the finish below waits for it
    }
    Task<> ended = finishBatchDownload(window, true);
    co_await ended;
    std::filesystem::remove(marker);
    const bool published = !absent(run.local("active-cancelled-batch"));
    const std::string text = terminalText(window);
    require(interrupted && !published && containsText(text, "Transfer cancelled") &&
                readWholeFile(large) == largeBytes,
            "Active partial batch cancellation failed: interrupted=" +
                std::string(interrupted ? "true" : "false") + ", published=" +
                std::string(published ? "true" : "false") + ", output=" + lastCharacters(text, 600));
}

// The helper is held at its host-key question while a hard link takes the first file's name
// in the stage; the helper must refuse that name and publish nothing.
Task<> checkStagedConflict(BatchDownloads &run)
{
    TerminalWindowController &window =
        startBatch(run, run.batch("conflicting-batch", run.sources[0].path, {run.sources[1].path}),
                   "Batch conflict did not launch");
    Task<bool> paused = waitBounded({500, 20ms}, [&window] {
        return window.verificationPrompts().alert() != nullptr ||
               !window.workspace().session().hasChildProcess();
    });
    co_await paused;
    const std::optional<std::filesystem::path> stage = firstStageIn(run.fixture.dataFolder);
    require(window.verificationPrompts().alert() != nullptr && stage.has_value(),
            "Batch trust-pause staging unavailable");
    const std::filesystem::path sentinel = run.local("outside-batch-sentinel");
    writeWholeFile(sentinel, sentinelBytes);
    std::filesystem::create_hard_link(sentinel, *stage / "download" / run.sources[0].path.filename());
    Task<> ended = finishBatchDownload(window, true);
    co_await ended;
    require(absent(run.local("conflicting-batch")) && readWholeFile(sentinel) == sentinelBytes &&
                containsText(eventLogText(window), "conflicting local names"),
            "Batch conflict overwrote staged hardlink or published output");
    printPass(
        "active cancellation after first file/partial second publishes nothing; an injected staging-name "
        "conflict preserves an outside private hard-link sentinel");
}

std::string maximumBytes(std::size_t i)
{
    return i + 1 < maximumFiles ? std::string{static_cast<char>(i), '\0', '\xff'} : std::string();
}

Task<TerminalWindowController *> checkMaximum(BatchDownloads &run)
{
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < maximumFiles; ++i) {
        files.push_back(run.fixture.path("maximum-" + std::to_string(i) + ".bin"));
        writeWholeFile(files.back(), maximumBytes(i));
    }
    kit::FileTransferRequest request = run.batch(
        "maximum-batch", files.front(), std::vector<std::filesystem::path>(files.begin() + 1, files.end()));
    request.preserveFileTimes = false;
    TerminalWindowController &window = startBatch(run, request, "Maximum batch did not launch");
    Task<> ended = finishBatchDownload(window, true);
    co_await ended;
    const std::filesystem::path folder = run.local("maximum-batch");
    require(folderEntries(folder).size() == maximumFiles, "Maximum batch lost files");
    for (std::size_t i = 0; i < maximumFiles; ++i)
        require(readWholeFile(folder / files[i].filename()) == maximumBytes(i),
                "Maximum batch bytes changed");
    run.form->untrack();
    run.form->setDirection(kit::TransferDirection::download);
    Task<> settled = sleepFor(formSettles);
    co_await settled;
    co_return &window;
}

void checkPreflight(BatchDownloads &run, const TerminalWindowController *current)
{
    run.form->setRecursive(false);
    run.form->setBatchDownload(true);
    run.form->setLocalFile(run.local("not-created"));
    run.form->setRemotePath(run.sources[0].path.native());
    run.form->start();
    require(containsText(run.form->message(), "2\u201332") && run.model.terminalController() == current,
            "Native file-set count validation launched a helper");
    const kit::FileTransferRequest duplicate =
        run.batch("invalid-duplicate", run.sources[0].path,
                  {run.fixture.path(run.sources[0].path.filename().native())});
    require(!run.model.startTransfer(duplicate, nullptr) && run.model.terminalController() == current,
            "Duplicate batch names launched a helper");
    for (const BatchSource &source : run.sources)
        require(readWholeFile(source.path) == source.content, "Batch changed remote source");
    require(noStagingLeft(run.fixture.dataFolder) && noPersistentTrust(run.model),
            "Batch left staging or persistent trust");
    printPass(
        "actual maximum 32-file single-connection download, native count/duplicate preflight without new "
        "helpers, unchanged sources and complete private staging/trust cleanup");
}

// One of the form's other states: the direction set and let settle, then the fields, then the
// two captures under `stem`.
struct FormState {
    kit::TransferDirection direction;
    bool recursive;
    std::filesystem::path localFile;
    std::string remotePath;
    std::string stem;
};

Task<> captureFormState(FileTransferModel &form, QWidget *window, const std::string &directory,
                        FormState state)
{
    form.setDirection(state.direction);
    Task<> settled = sleepFor(formSettles);
    co_await settled;
    form.setBatchDownload(false);
    form.setRecursive(state.recursive);
    form.setLocalFile(state.localFile);
    form.setRemotePath(state.remotePath);
    Task<> captured = captureAppearancePair(window, directory, state.stem);
    co_await captured;
}

Task<> captureForms(BatchDownloads &run, std::string directory)
{
    FileTransferController *transfers = run.model.transferController();
    require(transfers != nullptr, "Missing batch-download setup");
    QWidget *window = &transfers->window();
    FileTransferModel &form = *run.form;
    kit::posix::createFolders(directory);
    form.setProfile(run.profile);
    form.setRemotePath("/home/test/first\\ file.bin\n/home/test/.hidden \u03ba.bin");
    form.setPreserveFileTimes(true);
    form.setMessage("File-set download verified. Choose a new local folder name.");
    Task<> batch = captureAppearancePair(window, directory, "batch-download");
    co_await batch;
    Task<> upload = captureFormState(
        form, window, directory,
        {kit::TransferDirection::upload, false, run.sources[0].path, "/home/test/file", "upload"});
    co_await upload;
    Task<> folder = captureFormState(
        form, window, directory,
        {kit::TransferDirection::download, true, run.local("new-folder"), "/home/test/folder", "folder"});
    co_await folder;
}

} // namespace

Task<> checkBatchCancelAndConflict(BatchDownloads &run)
{
    Task<> cancel = checkActiveCancel(run);
    co_await cancel;
    Task<> conflict = checkStagedConflict(run);
    co_await conflict;
}

Task<> checkBatchMaximumPreflightAndCapture(BatchDownloads &run, std::string directory)
{
    Task<TerminalWindowController *> maximum = checkMaximum(run);
    const TerminalWindowController *current = co_await maximum;
    checkPreflight(run, current);
    Task<> captured = captureForms(run, std::move(directory));
    co_await captured;
}

} // namespace app::verification
