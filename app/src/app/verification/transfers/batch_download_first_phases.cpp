/*
 * The first two phases of the "batch-downloads" suite (batch_downloads.h): the form's two-line
 * remote path as one captured request that publishes both files; Restart refused while the
 * destination exists and replaying the captured request after it was removed; a missing, a
 * folder and a FIFO second source failing the whole batch; Cancel on the host-key sheet.
 */
#include "app/verification/transfers/batch_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_model.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/require.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

#include <sys/stat.h>

#include <array>

namespace app::verification {

namespace {

constexpr char publishedName[] = "new batch folder";

bool absent(const std::filesystem::path &path) { return probeFile(path).kind == FileKind::missing; }

// The first Restart is refused while the destination exists, in the same session and before
// any helper; the second, after the removal, replays the captured request whatever the draft
// and the form hold now.
Task<> checkRestarts(BatchDownloads &run, TerminalWindowController &window,
                     const kit::FileTransferRequest &captured)
{
    const std::filesystem::path destination = run.local(publishedName);
    const QPointer<TerminalSession> kept = &window.workspace().session();
    run.model.setDraft(decoyDraft());
    run.form->setRemotePath("/unrelated");
    run.form->setPreserveFileTimes(false);
    run.model.reconnect();
    require(&window.workspace().session() == kept.data() &&
                containsText(terminalText(window), "Choose a new local folder name"),
            "Batch Restart replaced existing destination or lost retained error");
    verifyBatchFolder(destination, run.sources);

    std::filesystem::remove_all(destination);
    run.model.reconnect();
    require(window.workspace().transfer == captured, "Batch Restart lost source list/settings");
    Task<> replayed = finishBatchDownload(window, true);
    co_await replayed;
    verifyBatchFolder(destination, run.sources);
}

} // namespace

Task<> checkBatchFormAndRestart(BatchDownloads &run)
{
    const auto &[first, second] = run.sources;
    run.form->setBatchDownload(true);
    run.form->setRemotePath(first.path.native() + "\n" + second.path.native());
    run.form->setLocalFile(run.local(publishedName));
    run.form->setPreserveFileTimes(true);
    run.form->start();
    const kit::FileTransferRequest captured = run.batch(publishedName, first.path, {second.path});
    TerminalWindowController *window = run.model.terminalController();
    require(window && window->workspace().transfer == captured,
            "Native multiline input lost immutable sources/options");
    Task<> published = finishBatchDownload(*window, true);
    co_await published;
    require(containsText(terminalText(*window), "Transfer completed."),
            "Batch publication completion missing: " + terminalText(*window) + eventLogText(*window));
    verifyBatchFolder(run.local(publishedName), run.sources);
    Task<> restarts = checkRestarts(run, *window, captured);
    co_await restarts;
    printPass(
        "native multiline two-file download uses one connection, literal Unicode/backslash/shell/hidden "
        "names, binary bytes, 0600/0700 and file times; existing destination survives no-helper Restart and "
        "captured request recovers after removal");
}

Task<> checkFailingBatchSources(BatchDownloads &run)
{
    const std::filesystem::path fifo = run.fixture.path("source-fifo");
    require(::mkfifo(fifo.c_str(), 0600) == 0, "Unable to create private batch FIFO");
    const std::array<std::filesystem::path, 3> further{run.fixture.path("missing-source"),
                                                       run.sources[0].path.parent_path(), fifo};
    for (std::size_t n = 0; n < further.size(); ++n) {
        const std::string destination = "failed-batch-" + std::to_string(n);
        TerminalWindowController &window = startBatch(
            run, run.batch(destination, run.sources[0].path, {further[n]}), "Batch failure did not launch");
        Task<> failed = finishBatchDownload(window, true);
        co_await failed;
        require(absent(run.local(destination)) && containsText(terminalText(window), "Transfer failed"),
                "Partial/missing/type batch published a destination");
        if (further[n] == fifo)
            require(containsText(eventLogText(window), "accept only regular files"),
                    "Batch FIFO did not reject before opening");
    }

    TerminalWindowController &window =
        startBatch(run, run.batch("trust-cancelled-batch", run.sources[0].path, {run.sources[1].path}),
                   "Batch trust Cancel did not launch");
    Task<> cancelled = finishBatchDownload(window, false);
    co_await cancelled;
    require(absent(run.local("trust-cancelled-batch")) &&
                containsText(terminalText(window), "Transfer cancelled"),
            "Batch trust Cancel published output");
    printPass(
        "missing second source, directory and FIFO reject the entire staged set without publication/FIFO "
        "blocking; trust Cancel preserves destination absence");
}

} // namespace app::verification
