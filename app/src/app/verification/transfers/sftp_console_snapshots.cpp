/*
 * The SFTP console suite (sftp_console_snapshots.h) and its entry. Every file lives in the
 * fixture folder, which the loopback server serves at the same paths, so the console's remote
 * and local paths are the same absolute paths and the server's side is read from disk.
 */
#include "app/verification/transfers/sftp_console_snapshots.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/snapshot_suites.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_fixture.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"

#include <QPointer>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const FixtureRule consoleFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key},
    false,
    "Missing private SFTP console fixture",
    "Console key must stay private",
};

constexpr char target[] = "sftpConsoleSnapshots";
constexpr char prompt[] = "lurne>";
constexpr char sourceName[] = "console-source.bin";
constexpr char remoteName[] = "console-remote.bin";
constexpr char downloadName[] = "console-download.bin";
constexpr char folderName[] = "console-created-directory";
constexpr char missingName[] = "nonexistent";
constexpr char missingTargetName[] = "missing-download";
constexpr std::size_t patternSize = 65536;
// A second connection target, under the domain reserved for names that never resolve.
constexpr char secondHost[] = "second-console-target.invalid";

constexpr BoundedWait promptWait{400, 20ms};
constexpr BoundedWait commandsWait{300, 20ms};
constexpr auto afterCommands = 150ms;
constexpr BoundedWait quitWait{200, 20ms};
constexpr BoundedWait reaped{150, 20ms};
constexpr PairCapture consoleCapture{.requireFocus = true, .keyAndSettle = 250ms};

struct Console {
    AppModel &model;
    TransferFixture fixture;
    kit::ConnectionProfile profile;
    bool retry;
    WaitSleep sleep;
    QPointer<TerminalWindowController> window;

    // Read afresh at every step: Restart replaces it.
    TerminalSession &session() const { return window->workspace().session(); }
    std::string text() const { return session().copy(true); }
    std::string at(std::string_view name) const { return fixture.path(name).native(); }
};

LoopbackChoices consoleChoices()
{
    LoopbackChoices choices;
    choices.compression = true;
    choices.name = "SFTP fixture";
    return choices;
}

// Until the window's current session runs and shows the console prompt, answering its sheets
// without trusting anything and its credential prompts with nothing.
Task<> waitForSFTPConsole(Console &console)
{
    const std::string notReady = "SFTP prompt did not become ready: ";
    TransferWait wait;
    wait.rounds = promptWait;
    wait.timeout = notReady;
    wait.detail = TimeoutDetail::eventLogAndText;
    wait.authentication = continueEmpty();
    wait.rereadSession = true;
    wait.until = [&console] { return containsText(console.text(), prompt); };
    wait.settle = 0ms;
    Task<> shown = waitForTransferEnd(*console.window, std::move(wait), console.sleep);
    co_await shown;
    if (!console.session().isRunning() || !containsText(console.text(), prompt))
        throw kit::ProfileError(withDetail(notReady, TimeoutDetail::eventLogAndText, console.session()));
}

Task<> checkFileCommands(Console &console, const std::string &pattern)
{
    console.session().input("mkdir " + console.at(folderName) + "\r" + "put " + console.at(sourceName) + " " +
                            console.at(remoteName) + "\r" + "get " + console.at(remoteName) + " " +
                            console.at(downloadName) + "\r" + "get " + console.at(missingName) + " " +
                            console.at(missingTargetName) + "\r" + "pwd\r");
    Task<bool> ran = waitBounded(
        commandsWait,
        [&] {
            return probeFile(console.fixture.path(downloadName)).kind != FileKind::missing &&
                   containsText(console.text(), missingName);
        },
        console.sleep);
    co_await ran;
    Task<> settle = console.sleep(afterCommands);
    co_await settle;
    const auto failed = [&] {
        return kit::ProfileError("Interactive SFTP commands failed: " + console.text());
    };
    if (digestOf(readWholeFile(console.fixture.path(downloadName))) != digestOf(pattern))
        throw failed();
    if (readWholeFile(console.fixture.path(remoteName)) != pattern)
        throw failed();
    if (probeFile(console.fixture.path(folderName)).kind != FileKind::folder ||
        !console.session().isRunning() || !containsText(console.text(), "Remote directory"))
        throw failed();
    printPass(
        "native interactive LURNE mkdir/put/get binary hashes and command-error recovery retain the prompt");
}

Task<> checkQuit(Console &console, std::size_t windows)
{
    console.session().input(console.retry ? std::string("quit\r")
                                          : "close\ropen " + std::string(secondHost) + "\rquit\r");
    Task<bool> ended = waitBounded(
        quitWait, [&] { return !console.session().hasChildProcess() && !console.session().isRunning(); },
        console.sleep);
    co_await ended;
    if (console.session().hasChildProcess() ||
        (!console.retry && !containsText(console.text(), "keep one connection target")) ||
        console.model.terminalWindows().size() != windows)
        throw kit::ProfileError("One-target guard or retained console exit failed");
}

void checkRestart(Console &console)
{
    console.model.setDraft(decoyDraft());
    const TerminalSession *before = &console.session();
    console.model.reconnect();
    const SessionWorkspace &workspace = console.window->workspace();
    if (&console.session() == before || !workspace.sftpConsole || workspace.profile != console.profile)
        throw kit::ProfileError("SFTP Restart lost original target");
}

Task<> checkDisconnect(Console &console)
{
    console.session().stop();
    Task<bool> gone = waitBounded(
        reaped, [&] { return !console.session().hasChildProcess(); }, console.sleep);
    co_await gone;
    if (console.session().hasChildProcess() || !noPersistentTrust(console.model))
        throw kit::ProfileError("SFTP Disconnect or trust isolation failed");
}

TerminalWindowController &openConsole(AppModel &model, const kit::ConnectionProfile &profile)
{
    const bool opened = model.openSFTPConsole(profile, nullptr);
    if (TerminalWindowController *window = model.terminalController(); opened && window)
        return *window;
    throw kit::ProfileError(model.connectionError().value_or("Console did not launch"));
}

} // namespace

Task<> runSFTPConsoleSnapshots(AppModel &model, std::string directory, std::string suite, WaitSleep sleep)
{
    if (!sleep)
        sleep = sleepFor;
    TransferFixture fixture = readTransferFixture(consoleFixture, model);
    kit::posix::createFolders(directory);
    Console console{.model = model,
                    .fixture = fixture,
                    .profile = loopbackProfile(fixture, consoleChoices()),
                    .retry = snapshotModeFlag(target, "retry", suite),
                    .sleep = sleep,
                    .window = nullptr};
    const std::string pattern = bytePattern(patternSize);
    writeWholeFile(fixture.path(sourceName), pattern);
    console.window = &openConsole(model, console.profile);
    Task<> ready = waitForSFTPConsole(console);
    co_await ready;
    if (!console.retry) {
        Task<> commands = checkFileCommands(console, pattern);
        co_await commands;
    }
    const std::size_t windows = model.terminalWindows().size();
    if (!console.retry) {
        Task<> pair =
            captureAppearancePair(console.window->window(), directory, "sftp-console", consoleCapture, sleep);
        co_await pair;
    }
    Task<> quit = checkQuit(console, windows);
    co_await quit;
    checkRestart(console);
    Task<> again = waitForSFTPConsole(console);
    co_await again;
    Task<> disconnected = checkDisconnect(console);
    co_await disconnected;
    printPass(console.retry
                  ? "quit retains output; Restart creates a fresh LURNE child with the original target and "
                    "Disconnect reaps without stored trust"
                  : "second-open refusal preserves native server binding; quit retains output; Restart "
                    "creates a fresh child with the original target and Disconnect reaps without stored "
                    "trust");
    model.disconnectAll();
}

Task<> sftpConsoleSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runSFTPConsoleSnapshots(model, directory, snapshotSuiteValue().value_or(""));
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
