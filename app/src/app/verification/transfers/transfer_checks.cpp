/*
 * The plain SFTP transfer checks (transfer_checks.h) in their order; the missing remote file
 * and the host-key Cancel are two rows of one check. Every file lives in the fixture folder,
 * which the loopback server serves at the same paths: the upload source, the remote file it
 * becomes (then the download source), the destination "download.bin" and the absent
 * "nonexistent.bin".
 */
#include "app/verification/transfers/transfer_checks.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/transfer/file_transfer_request.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::TransferDirection;

const FixtureRule plainTransferFixture{
    temporaryRootPrefix,
    {FixtureKey::privateKeyPath, FixtureKey::root},
    {FixturePathCheck::root, FixturePathCheck::key},
    false,
    "Missing private transfer fixture",
    "Transfer fixture paths must be private",
};

// A space, a semicolon, a dollar sign and a single quote, each taken as it stands.
constexpr char uploadName[] = "upload with spaces ;$quote'.bin";
constexpr char remoteName[] = "remote with spaces ;$quote'.bin";
constexpr char destinationName[] = "download.bin";
constexpr char missingName[] = "nonexistent.bin";
constexpr std::size_t payloadSize = 131072;

// Until the host-key sheet shows (the helper is connected, its stage in place) or the session
// stops running; then until the stopped helper has been reaped.
constexpr BoundedWait sheetOrEnd{200, 20ms};
constexpr BoundedWait reaped{150, 20ms};

LoopbackChoices compressed()
{
    LoopbackChoices choices;
    choices.compression = true;
    return choices;
}

struct PlainTransfers {
    AppModel &model;
    TransferFixture fixture;
    std::string payload = bytePattern(payloadSize);
    kit::ConnectionProfile profile = loopbackProfile(fixture, compressed());
    kit::FileTransferRequest upload{profile, TransferDirection::upload, fixture.path(uploadName),
                                    fixture.path(remoteName).native()};
    kit::FileTransferRequest download{profile, TransferDirection::download, fixture.path(destinationName),
                                      fixture.path(remoteName).native()};
    kit::FileTransferRequest failing{profile, TransferDirection::download, fixture.path(destinationName),
                                     fixture.path(missingName).native()};
    WaitSleep sleep;

    std::filesystem::path destination() const { return fixture.path(destinationName); }
};

// Answers sheets until the helper's exit has been handled: a host key or algorithm warning
// once with `trust`, else cancelled; a credential prompt with empty fields.
Task<> finishTransfer(TerminalWindowController &controller, bool trust, const WaitSleep &sleep)
{
    TransferWait wait;
    wait.timeout = "Transfer fixture did not finish: ";
    wait.detail = TimeoutDetail::eventLog;
    wait.verificationButton = trust ? connectOnceButton : cancelButton;
    wait.authentication = continueEmpty();
    Task<> finished = waitForTransferEnd(controller, std::move(wait), sleep);
    co_await finished;
}

Task<> checkUpload(PlainTransfers &run)
{
    writeWholeFile(run.fixture.path(uploadName), run.payload);
    TerminalWindowController &window = launchTransfer(run.model, run.upload, "Upload failed to start", true);
    Task<> finished = finishTransfer(window, true, run.sleep);
    co_await finished;
    const bool same = readWholeFile(run.fixture.path(remoteName)) == run.payload;
    const std::string text = terminalText(window);
    if (!same || !containsText(text, "100%"))
        throw kit::ProfileError("Upload bytes/progress failed: " + text);
    printPass(
        "actual native SFTP upload preserves binary bytes and reports completed progress with typed trust");
}

Task<TerminalWindowController *> checkDownload(PlainTransfers &run)
{
    writeWholeFile(run.destination(), "existing destination");
    TerminalWindowController &window = launchTransfer(run.model, run.download, "Download failed to start");
    Task<> finished = finishTransfer(window, true, run.sleep);
    co_await finished;
    const FileProbe probe = probeFile(run.destination());
    if (digestOf(readWholeFile(run.destination())) != digestOf(run.payload) || probe.mode != 0600)
        throw kit::ProfileError("Download hash or permissions failed");
    printPass("native download atomically replaces existing destination with matching SHA-256 and mode 0600");
    co_return &window;
}

Task<> checkRestart(PlainTransfers &run, TerminalWindowController &downloadWindow)
{
    run.model.setDraft(decoyDraft());
    writeWholeFile(run.destination(), "retry destination");
    run.model.reconnect();
    if (downloadWindow.workspace().transfer != run.download)
        throw kit::ProfileError("Retry lost the immutable operation");
    Task<> finished = finishTransfer(downloadWindow, true, run.sleep);
    co_await finished;
    if (readWholeFile(run.destination()) != run.payload)
        throw kit::ProfileError("Retry changed transfer destination/settings");
    printPass("Restart retries original transfer/settings despite unrelated draft edits");
}

// A download that must end without touching the destination, and the result line that says
// how it ended.
struct PreservingDownload {
    kit::FileTransferRequest PlainTransfers::*request;
    std::string_view notLaunched;
    bool trust;
    std::string_view resultLine;
    std::string_view failure;
    std::string_view sentence;
};

const PreservingDownload missingRemote{
    &PlainTransfers::failing,
    "Failure fixture did not launch",
    true,
    "Transfer failed",
    "Failed download changed destination or lost diagnostic",
    "missing remote file retains failed terminal and preserves destination"};
// The host key was only ever accepted once, so the new connection asks again.
const PreservingDownload hostKeyCancel{
    &PlainTransfers::download,
    "Cancellation fixture did not launch",
    false,
    "Transfer cancelled",
    "Trust cancellation changed destination",
    "native host-key Cancel preserves download destination and retains diagnostics"};

Task<> checkPreserved(PlainTransfers &run, const PreservingDownload &check, const std::string &preserved)
{
    TerminalWindowController &window = launchTransfer(run.model, run.*check.request, check.notLaunched);
    Task<> finished = finishTransfer(window, check.trust, run.sleep);
    co_await finished;
    if (readWholeFile(run.destination()) != preserved ||
        !containsText(terminalText(window), check.resultLine))
        throw kit::ProfileError(std::string(check.failure));
    printPass(check.sentence);
}

Task<> checkDisconnect(PlainTransfers &run, const std::string &preserved)
{
    TerminalWindowController &window =
        launchTransfer(run.model, run.download, "Disconnect fixture did not launch");
    const auto session = [&window]() -> TerminalSession & { return window.workspace().session(); };
    Task<bool> asked = waitBounded(
        sheetOrEnd, [&] { return window.verificationPrompts().alert() || !session().isRunning(); },
        run.sleep);
    co_await asked;
    session().stop();
    Task<bool> gone = waitBounded(
        reaped, [&] { return !session().hasChildProcess(); }, run.sleep);
    co_await gone;
    if (session().hasChildProcess() || readWholeFile(run.destination()) != preserved ||
        !noStagingLeft(run.fixture.folder) || !noPersistentTrust(run.model))
        throw kit::ProfileError("Disconnect/temporary/trust cleanup failed");
    printPass(
        "Disconnect reaps helper, removes private download staging and leaves trust/destination unchanged");
}

} // namespace

Task<> transferChecks(AppModel &model, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    PlainTransfers run{
        .model = model, .fixture = readTransferFixture(plainTransferFixture, model), .sleep = sleep};
    model.showFileTransfer();
    Task<> uploaded = checkUpload(run);
    co_await uploaded;
    Task<TerminalWindowController *> downloaded = checkDownload(run);
    TerminalWindowController *downloadWindow = co_await downloaded;
    Task<> restarted = checkRestart(run, *downloadWindow);
    co_await restarted;
    const std::string preserved = readWholeFile(run.destination());
    for (const PreservingDownload *check : {&missingRemote, &hostKeyCancel}) {
        Task<> preserving = checkPreserved(run, *check, preserved);
        co_await preserving;
    }
    Task<> disconnected = checkDisconnect(run, preserved);
    co_await disconnected;
    model.disconnectAll();
}

} // namespace app::verification
