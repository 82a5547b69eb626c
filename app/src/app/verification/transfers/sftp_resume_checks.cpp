/*
 * The SFTP resume suite (sftp_resume_checks.h) and its entry, phase by phase. The fixture folder
 * plays the server's side (the remote source "literal [remote] file.bin", the upload target
 * "target.bin" and the control files), the data folder the local one ("download.bin",
 * "upload.bin", "changed-source.bin"). Each transfer runs in a window of its own, its owner, which
 * Restart Session reuses.
 */
#include "app/verification/transfers/sftp_resume_checks.h"

#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/verification/transfers/transfer_snapshots.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"
#include "kit/transfer/file_transfer_request.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::TransferDirection;

const FixtureRule resumeFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {},
    true,
    "Resume checks require a private SSH fixture",
    "",
};

constexpr char remoteSourceName[] = "literal [remote] file.bin";
constexpr char targetName[] = "target.bin";
constexpr char paceName[] = "pace";
constexpr char dropName[] = "drop";
// The fixture server's record: "+" as an SFTP session starts, "-" once its last request is done.
constexpr char sessionsName[] = "sftp-sessions";
constexpr char marker[] = "existing destination";
constexpr std::size_t blockSize = 65536;
constexpr std::size_t payloadSize = 192 * blockSize;
// The remote source's new time in phase 6: 1970-01-15 06:56:07 UTC.
constexpr std::chrono::seconds changedTime{1'234'567};

constexpr BoundedWait partialWait{500, 10ms};
constexpr BoundedWait finishWait{500, 20ms};
constexpr auto afterDirection = 250ms;

// 192 copies of one 65,536-byte block whose byte i is (i XOR (i >> 8)) mod 256.
std::string resumePayload()
{
    std::string block(blockSize, '\0');
    for (std::size_t i = 0; i < blockSize; ++i)
        block[i] = static_cast<char>((i ^ (i >> 8)) & 0xff);
    std::string payload;
    payload.reserve(payloadSize);
    for (std::size_t copy = 0; copy < payloadSize / blockSize; ++copy)
        payload += block;
    return payload;
}

// The size of what is at `path`, 0 when it cannot be examined.
std::uintmax_t fileSize(const std::filesystem::path &path)
{
    try {
        return probeFile(path).size;
    } catch (const std::system_error &) {
        return 0;
    }
}

bool exists(const std::filesystem::path &path) { return probeFile(path).kind != FileKind::missing; }

struct Resume {
    AppModel &model;
    TransferFixture fixture;
    WaitSleep sleep;
    std::string payload = resumePayload();
    kit::ConnectionProfile profile = loopbackProfile(fixture);

    std::filesystem::path local(std::string_view name) const
    {
        return fixture.dataFolder / std::string(name);
    }
    kit::FileTransferRequest request(TransferDirection direction, std::string_view localName,
                                     std::string_view remoteName, bool preserveTimes) const
    {
        kit::FileTransferRequest made{profile, direction, local(localName),
                                      fixture.path(remoteName).native()};
        made.preserveFileTimes = preserveTimes;
        made.keepPartial = true;
        return made;
    }
    void pace(bool on) const
    {
        if (on)
            writeWholeFile(fixture.path(paceName), "");
        else
            std::filesystem::remove(fixture.path(paceName));
    }
};

// The paths of a download's stage, kept past the record that holds it.
struct StagePaths {
    std::string directory;
    std::string payload;
};

void check(bool holds, std::string_view sentence)
{
    if (!holds)
        throw kit::ProfileError(std::string(sentence));
}

void pass(bool holds, std::string_view sentence)
{
    check(holds, sentence);
    printPass(sentence);
}

TerminalWindowController &startOwner(Resume &run, const kit::FileTransferRequest &request)
{
    return launchTransfer(run.model, request, "Unable to start resume fixture", true);
}

StagePaths stageOf(const TerminalWindowController &owner, std::string_view missing)
{
    const std::shared_ptr<TransferResume> &resume = owner.workspace().transferResume;
    if (!resume || !resume->staging())
        throw kit::ProfileError(std::string(missing));
    return {resume->staging()->directory(), resume->staging()->payload()};
}

bool resumeFileKept(const TerminalWindowController &owner)
{
    const std::shared_ptr<TransferResume> &resume = owner.workspace().transferResume;
    return resume && exists(resume->identity());
}

// The waits of this suite answer host-key sheets only, time out with the terminal text and
// end without a settle.
TransferWait hostKeysOnly(BoundedWait rounds, std::string timeout)
{
    TransferWait wait;
    wait.rounds = rounds;
    wait.timeout = std::move(timeout);
    wait.detail = TimeoutDetail::terminalText;
    wait.authentication = nullptr;
    wait.settle = 0ms;
    return wait;
}

// Until `path` holds at least a block and less than the whole payload, answering host-key
// sheets once; the helper's end before then fails at once.
Task<> waitForPartial(Resume &run, std::filesystem::path path, TerminalWindowController &owner)
{
    const auto partial = [&path] {
        const std::uintmax_t size = fileSize(path);
        return size >= blockSize && size < payloadSize;
    };
    const std::string none = "No partial data observed: ";
    TransferWait wait = hostKeysOnly(partialWait, none);
    wait.until = partial;
    Task<> seen = waitForTransferEnd(owner, std::move(wait), run.sleep);
    co_await seen;
    if (!partial())
        throw kit::ProfileError(withDetail(none, TimeoutDetail::terminalText, owner.workspace().session()));
}

// The helper's end is seen before the server has carried out every request it had sent: until
// the server notes its sessions ended, a queued write may still land in the remote file.
Task<> waitForServerSessionsEnd(Resume &run)
{
    const auto ended = [&run] {
        const std::string record = readWholeFile(run.fixture.path(sessionsName));
        return std::count(record.begin(), record.end(), '+') == std::count(record.begin(), record.end(), '-');
    };
    Task<bool> quiet = waitBounded(finishWait, ended, run.sleep);
    const bool seen = co_await quiet;
    check(seen, "The fixture server's SFTP session did not end");
}

Task<> finishResumeFixture(Resume &run, TerminalWindowController &owner)
{
    TransferWait wait = hostKeysOnly(finishWait, "Transfer timed out: ");
    wait.rereadSession = true;
    Task<> finished = waitForTransferEnd(owner, std::move(wait), run.sleep);
    co_await finished;
}

// Restart Session in the owner's window, made current first, to the end of its run.
Task<> restart(Resume &run, TerminalWindowController &owner)
{
    run.model.activate(owner);
    run.model.reconnect();
    Task<> finished = finishResumeFixture(run, owner);
    co_await finished;
}

Task<> interruptedDownload(Resume &run)
{
    writeWholeFile(run.fixture.path(remoteSourceName), run.payload);
    writeWholeFile(run.local("download.bin"), marker);
    run.pace(true);
    TerminalWindowController &owner =
        startOwner(run, run.request(TransferDirection::download, "download.bin", remoteSourceName, true));
    const StagePaths stage = stageOf(owner, "Missing download staging");
    Task<> partial = waitForPartial(run, stage.payload, owner);
    co_await partial;
    writeWholeFile(run.fixture.path(dropName), "");
    Task<> cut = finishResumeFixture(run, owner);
    co_await cut;
    pass(resumeFileKept(owner) && readWholeFile(run.local("download.bin")) == marker &&
             containsText(eventLogText(owner), "Restart Session to resume"),
         "network interruption retains a private download and preserves the destination");

    run.pace(false);
    Task<> resumed = restart(run, owner);
    co_await resumed;
    pass(containsText(terminalText(owner), "Resuming download at byte") &&
             readWholeFile(run.local("download.bin")) == run.payload && !owner.workspace().transferResume &&
             !exists(stage.directory),
         "Restart resumes a download at a nonzero offset and publishes complete bytes");
}

Task<> stoppedUpload(Resume &run)
{
    const std::filesystem::path target = run.fixture.path(targetName);
    writeWholeFile(run.local("upload.bin"), run.payload);
    run.pace(true);
    TerminalWindowController &owner =
        startOwner(run, run.request(TransferDirection::upload, "upload.bin", targetName, false));
    Task<> partial = waitForPartial(run, target, owner);
    co_await partial;
    owner.workspace().session().stop();
    Task<> stopped = finishResumeFixture(run, owner);
    co_await stopped;
    Task<> serverDone = waitForServerSessionsEnd(run);
    co_await serverDone;
    const std::uintmax_t kept = fileSize(target);
    pass(resumeFileKept(owner) && kept >= 1 && kept < payloadSize,
         "cancelled upload retains the remote partial and the captured request");

    const std::string prefix = readWholeFile(target);
    std::string altered = prefix;
    altered[0] = static_cast<char>(~altered[0]);
    writeWholeFile(target, altered);
    run.pace(false);
    Task<> refused = restart(run, owner);
    co_await refused;
    pass(containsText(terminalText(owner), "does not match the local source") &&
             readWholeFile(target) == altered,
         "upload resume refuses an altered remote prefix without writing");

    writeWholeFile(target, prefix);
    run.model.reconnect();
    Task<> resumed = finishResumeFixture(run, owner);
    co_await resumed;
    pass(containsText(terminalText(owner), "Resuming upload at byte") &&
             readWholeFile(target) == run.payload && !owner.workspace().transferResume,
         "Restart verifies the remote prefix and resumes uploading the remaining bytes");
}

Task<> changedSource(Resume &run)
{
    writeWholeFile(run.local("changed-source.bin"), marker);
    run.pace(true);
    QPointer<TerminalWindowController> owner = &startOwner(
        run, run.request(TransferDirection::download, "changed-source.bin", remoteSourceName, false));
    const StagePaths stage = stageOf(*owner, "Missing changed-source staging");
    Task<> partial = waitForPartial(run, stage.payload, *owner);
    co_await partial;
    owner->workspace().session().stop();
    Task<> stopped = finishResumeFixture(run, *owner);
    co_await stopped;
    run.pace(false);
    setModified(run.fixture.path(remoteSourceName),
                std::chrono::sys_time<std::chrono::nanoseconds>(changedTime));
    Task<> refused = restart(run, *owner);
    co_await refused;
    pass(containsText(terminalText(*owner), "remote source changed") &&
             readWholeFile(run.local("changed-source.bin")) == marker,
         "download resume refuses a changed remote source and preserves the destination");

    // The window goes at once; its controller only once control is back in the event loop.
    owner->window()->close();
    pass(!exists(stage.payload) && owner && !owner->workspace().transferResume,
         "a closed transfer drops its staged download with its workspace");
}

Task<> captureResumeForm(Resume &run, std::string directory)
{
    kit::posix::createFolders(directory);
    run.model.showFileTransfer();
    FileTransferController *controller = run.model.transferController();
    check(controller, "Missing transfer setup");
    FileTransferModel &form = controller->model();
    form.setProfile(run.profile);
    form.setKeepPartial(true);
    const QPointer<QWidget> window = &controller->window();
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        for (const TransferDirection direction : kit::allCases<TransferDirection>()) {
            form.setDirection(direction);
            Task<> settle = run.sleep(afterDirection);
            co_await settle;
            Task<> captured = capture(
                snapshotImagePath(directory, directionCaptureStem("sftp-resume-", direction), appearance),
                window, false, run.sleep);
            co_await captured;
        }
    }
}

} // namespace

Task<> runSFTPResumeChecks(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    Resume run{.model = model, .fixture = readTransferFixture(resumeFixture, model), .sleep = sleep};
    Task<> downloaded = interruptedDownload(run);
    co_await downloaded;
    Task<> uploaded = stoppedUpload(run);
    co_await uploaded;
    Task<> changed = changedSource(run);
    co_await changed;
    Task<> captures = captureResumeForm(run, std::move(directory));
    co_await captures;
}

Task<> sftpResumeChecks(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runSFTPResumeChecks(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
