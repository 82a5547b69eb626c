/*
 * The recursive transfer suite (recursive_transfers.h) and its entry. The source folder S and
 * both remote targets lie in the fixture folder, which the loopback server serves at the same
 * paths: an existing target receives S by its name, an absent one becomes S's copy.
 */
#include "app/verification/transfers/recursive_transfers.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/session/session_workspace.h"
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

#include <cstdlib>
#include <filesystem>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const FixtureRule recursiveFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath, FixtureKey::root},
    {FixturePathCheck::root, FixturePathCheck::key},
    false,
    "Missing private recursive fixture",
    "Recursive fixture must be private",
};

// "κ" is U+03BA: the name is 13 bytes.
constexpr char sourceName[] = "folder \u03ba ;$'";
constexpr char binaryPath[] = "nested with spaces/binary ;$'.bin";
constexpr char contentsChanged[] = "Recursive directory/file contents changed";
constexpr std::size_t patternSize = 131073;
constexpr auto beforeFill = 50ms;

struct Recursive {
    AppModel &model;
    TransferFixture fixture;
    WaitSleep sleep;
    std::string pattern = bytePattern(patternSize);
    kit::ConnectionProfile profile = loopbackProfile(fixture);
    std::filesystem::path source = fixture.path(sourceName);

    kit::FileTransferRequest upload(std::string_view target) const
    {
        kit::FileTransferRequest made{profile, kit::TransferDirection::upload, source,
                                      fixture.path(target).native()};
        made.recursive = true;
        return made;
    }
    kit::FileTransferRequest intoExisting() const { return upload("existing destination"); }
};

Task<> finishRecursive(const Recursive &run, TerminalWindowController &window)
{
    TransferWait wait;
    wait.timeout = "Recursive fixture did not finish";
    Task<> ended = waitForTransferEnd(window, std::move(wait), run.sleep);
    co_await ended;
}

// The binary file's exact bytes, ".hidden" and the empty folder; anything else may be there.
void verifyCopiedTree(const Recursive &run, const std::filesystem::path &root)
{
    if (readWholeFile(root / binaryPath) != run.pattern || readWholeFile(root / ".hidden") != "hidden" ||
        probeFile(root / "empty").kind != FileKind::folder)
        throw kit::ProfileError(contentsChanged);
}

void makeSourceTree(const Recursive &run)
{
    kit::posix::createFolders(run.source / "nested with spaces");
    makeFolder(run.source / "empty");
    writeWholeFile(run.source / binaryPath, run.pattern);
    writeWholeFile(run.source / ".hidden", "hidden");
    makeFolder(run.fixture.path("existing destination"));
}

Task<> checkExistingTarget(Recursive &run)
{
    TerminalWindowController &window =
        launchTransfer(run.model, run.intoExisting(), "Recursive upload did not launch", true);
    Task<> ended = finishRecursive(run, window);
    co_await ended;
    const std::filesystem::path copy = run.fixture.path("existing destination") / sourceName;
    verifyCopiedTree(run, copy);
    if (!containsText(terminalText(window), "Transfer completed."))
        throw kit::ProfileError("Recursive completion missing");
    printPass("native recursive SFTP copies nested binary/Unicode/metacharacter, hidden files and empty "
              "directories beneath existing target");

    writeWholeFile(copy / binaryPath, "retry replaces this");
    run.model.setDraft(decoyDraft());
    run.model.reconnect();
    if (window.workspace().transfer != run.intoExisting())
        throw kit::ProfileError("Recursive Retry lost request");
    Task<> retried = finishRecursive(run, window);
    co_await retried;
    verifyCopiedTree(run, copy);
    printPass("recursive Retry retains source/options after draft edits");
}

Task<TerminalWindowController *> checkAbsentTarget(Recursive &run)
{
    TerminalWindowController &window =
        launchTransfer(run.model, run.upload("new destination"), "New directory target did not launch");
    Task<> ended = finishRecursive(run, window);
    co_await ended;
    verifyCopiedTree(run, run.fixture.path("new destination"));
    printPass("absent remote path becomes copied folder with nested files and empty directories");
    co_return &window;
}

// The launch must be refused with `current` still the current window.
void checkRefused(Recursive &run, const TerminalWindowController *current, std::string_view failure)
{
    if (run.model.startTransfer(run.intoExisting(), nullptr) || run.model.terminalController() != current)
        throw kit::ProfileError(std::string(failure));
}

void checkRefusals(Recursive &run, const TerminalWindowController *current)
{
    const std::filesystem::path cycle = run.source / "nested with spaces" / "cycle";
    std::filesystem::create_symlink(run.source, cycle);
    checkRefused(run, current, "Recursive symlink cycle reached network");
    std::filesystem::remove(cycle);
    const std::filesystem::path fifo = run.source / "nested with spaces" / "special-fifo";
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        throw kit::ProfileError("Unable to create private special-file fixture");
    checkRefused(run, current, "Recursive special file reached network");
    std::filesystem::remove(fifo);
    if (readWholeFile(run.source / binaryPath) != run.pattern || !noPersistentTrust(run.model))
        throw kit::ProfileError("Recursive upload changed source or persisted trust");
    printPass(
        "link cycle and FIFO fail before network/session replacement; source bytes and persistent trust "
        "unchanged");
}

Task<> captureRecursiveForm(Recursive &run, std::string directory)
{
    FileTransferController *transfers = run.model.transferController();
    if (!transfers)
        throw kit::ProfileError("Missing recursive setup");
    FileTransferModel &form = transfers->model();
    form.untrack();
    form.setProfile(run.profile);
    form.setRecursive(true);
    Task<> settle = run.sleep(beforeFill);
    co_await settle;
    form.setLocalFile(run.source);
    form.setRemotePath("/home/test/uploads");
    form.setMessage("Folder upload verified. Source contents must remain stable while copying.");
    kit::posix::createFolders(directory);
    Task<> pair = captureAppearancePair(&transfers->window(), directory, "recursive-upload", {}, run.sleep);
    co_await pair;
}

} // namespace

Task<> runRecursiveTransferSnapshots(AppModel &model, std::string directory,
                                     std::optional<std::string> recursiveCase, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    Recursive run{.model = model, .fixture = readTransferFixture(recursiveFixture, model), .sleep = sleep};
    makeSourceTree(run);
    model.showFileTransfer();
    if (recursiveCase != "absent-only") {
        Task<> existing = checkExistingTarget(run);
        co_await existing;
    }
    Task<TerminalWindowController *> absent = checkAbsentTarget(run);
    const TerminalWindowController *current = co_await absent;
    checkRefusals(run, current);
    Task<> captures = captureRecursiveForm(run, std::move(directory));
    co_await captures;
    model.disconnectAll();
}

Task<> recursiveTransferSnapshots(AppModel &model, const std::string &directory, bool)
{
    const char *value = std::getenv(recursiveCaseVariable);
    Task<> scenario = runRecursiveTransferSnapshots(model, directory,
                                                    value ? std::optional<std::string>(value) : std::nullopt);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
