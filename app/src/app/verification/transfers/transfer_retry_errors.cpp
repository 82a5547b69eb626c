/*
 * The retry-error suite (transfer_retry_errors.h) and its entry. The upload's source, its remote
 * copy and the places where the source and the key are parked all lie in the fixture folder,
 * which the loopback server serves at the same paths.
 */
#include "app/verification/transfers/transfer_retry_errors.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"
#include "kit/transfer/file_transfer_request.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>

namespace app::verification {

namespace {

const FixtureRule retryFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key},
    false,
    "Missing private transfer retry fixture",
    "Retry key must be private",
};

constexpr char sourceBytes[] = "DISPOSABLE_RETRY_BYTES";
constexpr char replacementBytes[] = "replace on recovered retry";
constexpr char couldNotStart[] = "Transfer could not start:";
constexpr std::size_t failedRestarts = 3;

struct Retry {
    AppModel &model;
    TransferFixture fixture;
    WaitSleep sleep;
    std::filesystem::path source = fixture.path("retry-source.bin");
    std::filesystem::path remote = fixture.path("retry-remote.bin");
    std::filesystem::path parkedSource = fixture.path("moved-source.bin");
    std::filesystem::path parkedKey = fixture.path("moved-key.qkf");
    kit::FileTransferRequest request{loopbackProfile(fixture), kit::TransferDirection::upload, source,
                                     remote.native()};
    TerminalWindowController *window = nullptr;
    // The finished upload's session, which every refused restart must keep.
    QPointer<TerminalSession> retained{};

    TerminalSession &session() const { return window->workspace().session(); }
    bool keptRetained() const { return &session() == retained.data() && !retained->hasChildProcess(); }
};

Task<> finishRetryTransfer(const Retry &run)
{
    TransferWait wait;
    wait.timeout = "Retry transfer did not finish";
    Task<> ended = waitForTransferEnd(*run.window, std::move(wait), run.sleep);
    co_await ended;
}

Task<> checkBaseline(Retry &run)
{
    writeWholeFile(run.source, sourceBytes);
    run.model.setDraft(run.request.profile);
    run.model.showFileTransfer();
    run.window = &launchTransfer(run.model, run.request, "Retry baseline transfer did not launch");
    Task<> ended = finishRetryTransfer(run);
    co_await ended;
    run.retained = &run.session();
    if (readWholeFile(run.remote) != sourceBytes ||
        !containsText(terminalText(*run.window), "Transfer completed."))
        throw kit::ProfileError("Retry baseline did not complete");
    if (FileTransferController *transfers = run.model.transferController())
        transfers->window().close();
    run.model.setDraft(decoyDraft());
}

bool transferWindowHidden(const AppModel &model)
{
    const FileTransferController *transfers = model.transferController();
    return transfers && !transfers->window().isVisible();
}

void checkRefusedRestarts(Retry &run)
{
    std::filesystem::rename(run.source, run.parkedSource);
    run.model.reconnect();
    if (!run.keptRetained() || run.window->workspace().transfer != run.request)
        throw kit::ProfileError("Missing-source retry launched or lost original request");

    std::filesystem::rename(run.parkedSource, run.source);
    std::filesystem::rename(run.fixture.privateKeyPath, run.parkedKey);
    run.model.reconnect();
    if (!run.keptRetained())
        throw kit::ProfileError("Missing-key retry launched or replaced retained output");

    std::filesystem::rename(run.parkedKey, run.fixture.privateKeyPath);
    std::filesystem::rename(run.source, run.parkedSource);
    makeFolder(run.source);
    run.model.reconnect();
    if (!run.keptRetained() || countText(run.retained->copy(true), couldNotStart) != failedRestarts ||
        countText(run.retained->eventLog().text(), couldNotStart) != failedRestarts ||
        !containsText(run.retained->copy(true), "Transfer completed.") || !transferWindowHidden(run.model) ||
        readWholeFile(run.remote) != sourceBytes)
        throw kit::ProfileError(
            "Retry preflight errors were not retained visibly with setup closed or changed destination");
    printPass(
        "missing source/key and non-regular source retries append three terminal/Event Log failures with "
        "setup closed, retain original output/request and launch no helper");
}

Task<> checkRecovery(Retry &run)
{
    writeWholeFile(run.remote, replacementBytes);
    run.model.reconnect();
    if (&run.session() == run.retained.data() || run.window->workspace().transfer != run.request)
        throw kit::ProfileError("Recovered retry failed to launch original operation");
    Task<> ended = finishRetryTransfer(run);
    co_await ended;
    if (readWholeFile(run.remote) != sourceBytes || !noPersistentTrust(run.model))
        throw kit::ProfileError("Recovered retry changed bytes or persisted trust");
    printPass(
        "restoring original source/key lets Restart recover using captured settings despite unrelated draft "
        "edits; remote bytes and no persistent trust verified");
}

} // namespace

Task<> runTransferRetryErrorSnapshots(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    Retry run{.model = model, .fixture = readTransferFixture(retryFixture, model), .sleep = sleep};
    Task<> baseline = checkBaseline(run);
    co_await baseline;
    checkRefusedRestarts(run);
    std::filesystem::remove(run.source);
    std::filesystem::rename(run.parkedSource, run.source);
    kit::posix::createFolders(directory);
    Task<> pair = captureAppearancePair(run.window->window(), directory, "transfer-retry", {}, sleep);
    co_await pair;
    Task<> recovered = checkRecovery(run);
    co_await recovered;
    model.disconnectAll();
}

Task<> transferRetryErrorSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runTransferRetryErrorSnapshots(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
