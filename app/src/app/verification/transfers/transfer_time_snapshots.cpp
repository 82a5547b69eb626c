/*
 * The modification-time suite (transfer_time_snapshots.h) and its entry. Local sources and
 * destinations lie in the data folder, remote ones in the fixture folder, which the loopback
 * server serves at the same paths. Times are T0 and T1 = T0 + 123 s; a time matches when it is
 * less than a second away. Folder times are never checked.
 */
#include "app/verification/transfers/transfer_time_snapshots.h"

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
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"
#include "kit/transfer/file_transfer_request.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::TransferDirection;
using Time = std::chrono::sys_time<std::chrono::nanoseconds>;

const FixtureRule timeFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key, FixturePathCheck::dataFolder},
    false,
    "Missing private transfer-time fixture",
    "Transfer-time fixtures must be private",
};

// 2020-09-13 12:28:43 UTC, and 123 s later.
constexpr Time t0{std::chrono::seconds(1'600'000'123)};
constexpr Time t1 = t0 + std::chrono::seconds(123);
constexpr std::size_t timedPayloadSize = 65537;

// "κ" is U+03BA: 12 characters, 13 bytes.
constexpr char firstName[] = "one ;$'\u03ba.bin";
constexpr char secondName[] = "second.bin";
constexpr char targetFolder[] = "time-target";
constexpr char changedFile[] = "Transfer changed file bytes, modification time or private mode";

constexpr BoundedWait finishRounds{1000, 20ms};
constexpr auto beforeCapture = 50ms;

bool sameTime(Time actual, Time expected)
{
    const auto apart = actual > expected ? actual - expected : expected - actual;
    return apart < std::chrono::seconds(1);
}

struct Times {
    AppModel &model;
    TransferFixture fixture;
    WaitSleep sleep;
    std::string payload = bytePattern(timedPayloadSize);
    kit::ConnectionProfile profile = loopbackProfile(fixture);
    FileTransferModel *form = nullptr;

    std::filesystem::path local(std::string_view name) const
    {
        return fixture.dataFolder / std::string(name);
    }
    std::filesystem::path target(std::string_view name) const
    {
        return fixture.path(targetFolder) / std::string(name);
    }
    kit::FileTransferRequest request(TransferDirection direction, std::string_view localName,
                                     const std::filesystem::path &remote, bool recursive,
                                     bool preserveTimes) const
    {
        kit::FileTransferRequest made{profile, direction, local(localName), remote.native()};
        made.recursive = recursive;
        made.preserveFileTimes = preserveTimes;
        return made;
    }
};

// The payload written, then mode 0644 and the modification time.
void writeSource(const Times &run, const std::filesystem::path &path, Time time)
{
    writeWholeFile(path, run.payload);
    if (::chmod(path.c_str(), 0644) != 0)
        throw std::system_error(errno, std::generic_category(), "Cannot change the mode of " + path.native());
    setModified(path, time);
}

// The payload at `path` with the expected time, and mode 0600 for a private download.
void checkFile(const Times &run, const std::filesystem::path &path, Time time, bool privateFile)
{
    const FileProbe probe = probeFile(path);
    const std::string bytes = readWholeFile(path);
    if (bytes != run.payload || !sameTime(probe.modified, time) || (privateFile && probe.mode != 0600))
        throw kit::ProfileError(changedFile);
}

// To the end of the window's current run, which must report "Transfer completed.".
Task<> finish(const Times &run, TerminalWindowController &window)
{
    TransferWait wait;
    wait.rounds = finishRounds;
    wait.timeout = "Transfer-time operation timed out";
    wait.stopOnTimeout = true;
    Task<> ended = waitForTransferEnd(window, std::move(wait), run.sleep);
    co_await ended;
    if (!containsText(terminalText(window), "Transfer completed."))
        throw kit::ProfileError("Transfer-time operation did not complete: " + terminalText(window));
}

Task<> checkBatchUpload(Times &run)
{
    FileTransferModel &form = *run.form;
    form.setProfile(run.profile);
    form.setLocalFile(run.local(firstName));
    form.setAdditionalLocalFiles({run.local(secondName)});
    form.setRemotePath(run.fixture.path(targetFolder).native());
    form.setPreserveFileTimes(true);
    form.start();
    TerminalWindowController *window = run.model.terminalController();
    if (!window || !window->workspace().transfer || !window->workspace().transfer->preserveFileTimes)
        throw kit::ProfileError("Native setup lost time preservation");
    Task<> ended = finish(run, *window);
    co_await ended;
    for (const char *name : {firstName, secondName})
        checkFile(run, run.target(name), t0, false);
    printPass(
        "native checked option uploads two literal binary files with original modification times in one "
        "connection");
}

Task<> checkSingleDownload(Times &run)
{
    const kit::FileTransferRequest single =
        run.request(TransferDirection::download, "single-download", run.target(firstName), false, true);
    writeWholeFile(run.local("single-download"), "PRESERVE_UNTIL_COMPLETE");
    TerminalWindowController &window =
        launchTransfer(run.model, single, "Preserved single download did not launch");
    Task<> ended = finish(run, window);
    co_await ended;
    checkFile(run, run.local("single-download"), t0, true);

    writeSource(run, run.target(firstName), t1);
    run.model.setDraft(decoyDraft());
    run.form->setPreserveFileTimes(false);
    run.model.reconnect();
    if (window.workspace().transfer != single)
        throw kit::ProfileError("Restart lost captured time option");
    Task<> restarted = finish(run, window);
    co_await restarted;
    checkFile(run, run.local("single-download"), t1, true);
    printPass(
        "staged single download preserves time/0600; Restart retains captured enabled option despite edited "
        "setup/draft");
}

Task<> checkFolderRoundTrip(Times &run)
{
    kit::posix::createFolders(run.local("folder/nested"));
    writeSource(run, run.local("folder/.hidden"), t0);
    writeSource(run, run.local("folder/nested/binary"), t1);
    const std::filesystem::path remote = run.fixture.path("recursive-times");
    TerminalWindowController &up =
        launchTransfer(run.model, run.request(TransferDirection::upload, "folder", remote, true, true),
                       "Recursive preserved upload did not launch");
    Task<> uploaded = finish(run, up);
    co_await uploaded;
    checkFile(run, remote / ".hidden", t0, false);
    checkFile(run, remote / "nested/binary", t1, false);

    TerminalWindowController &down = launchTransfer(
        run.model, run.request(TransferDirection::download, "downloaded-time-folder", remote, true, true),
        "Recursive preserved download did not launch");
    Task<> downloaded = finish(run, down);
    co_await downloaded;
    checkFile(run, run.local("downloaded-time-folder/.hidden"), t0, true);
    checkFile(run, run.local("downloaded-time-folder/nested/binary"), t1, true);
    if (probeFile(run.local("downloaded-time-folder")).mode != 0700)
        throw kit::ProfileError("Preservation relaxed folder mode");
    printPass(
        "recursive upload and staged folder download preserve nested/hidden file modification times, binary "
        "bytes and private downloaded modes");
}

Task<> checkDefaultDownload(Times &run)
{
    TerminalWindowController &window = launchTransfer(
        run.model,
        run.request(TransferDirection::download, "ordinary-download", run.target(firstName), false, false),
        "Default download did not launch");
    Task<> ended = finish(run, window);
    co_await ended;
    // The remote file holds T1 by now, which is itself more than a minute after T0: only a time
    // well past T1 shows that the download did not keep the source's.
    const FileProbe probe = probeFile(run.local("ordinary-download"));
    if (probe.modified <= t1 + std::chrono::seconds(60) ||
        readWholeFile(run.local("ordinary-download")) != run.payload ||
        !noStagingLeft(run.fixture.dataFolder) || !noPersistentTrust(run.model))
        throw kit::ProfileError("Default time policy, staging cleanup or private trust changed");
    for (const char *name : {firstName, secondName})
        checkFile(run, run.local(name), t0, false);
    printPass(
        "unchecked default keeps new download time; sources unchanged, staging removed and persistent trust "
        "untouched");
}

Task<> captureTimeForm(Times &run, std::string directory)
{
    FileTransferModel &form = *run.form;
    form.untrack();
    form.setAdditionalLocalFiles({});
    form.setDirection(TransferDirection::download);
    Task<> directed = run.sleep(beforeCapture);
    co_await directed;
    form.setRecursive(true);
    Task<> recursed = run.sleep(beforeCapture);
    co_await recursed;
    form.setLocalFile(run.local("new folder"));
    form.setRemotePath("/home/test/folder");
    form.setPreserveFileTimes(true);
    form.setMessage("File modification times verified. Folder times are not preserved.");
    kit::posix::createFolders(directory);
    Task<> pair = captureAppearancePair(&run.model.transferController()->window(), directory,
                                        "transfer-times", {}, run.sleep);
    co_await pair;
}

} // namespace

Task<> runTransferTimeSnapshots(AppModel &model, std::string directory, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    Times run{.model = model, .fixture = readTransferFixture(timeFixture, model), .sleep = sleep};
    makeFolder(run.fixture.path(targetFolder));
    for (const char *name : {firstName, secondName})
        writeSource(run, run.local(name), t0);
    model.setDraft(run.profile);
    model.showFileTransfer();
    if (!model.transferController())
        throw kit::ProfileError("Missing transfer setup");
    run.form = &model.transferController()->model();
    Task<> batch = checkBatchUpload(run);
    co_await batch;
    Task<> single = checkSingleDownload(run);
    co_await single;
    Task<> folders = checkFolderRoundTrip(run);
    co_await folders;
    Task<> unchecked = checkDefaultDownload(run);
    co_await unchecked;
    Task<> captures = captureTimeForm(run, std::move(directory));
    co_await captures;
    model.disconnectAll();
}

Task<> transferTimeSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runTransferTimeSnapshots(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
