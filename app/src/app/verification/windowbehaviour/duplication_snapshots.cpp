/*
 * The "duplication" snapshot suite (core/suite_entries.h): Duplicate Session on a Local Terminal,
 * on an SSH session and on an SFTP console of the driver's sshd, each duplicate an independent
 * session beside its untouched source, and the refusals with no window, during Change Settings
 * and for a window holding a transfer request. The local pair is captured in both appearances;
 * the draft stays as set and nothing is saved.
 */
#include "app/application/app_model.h"
#include "app/appearance/appearance.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/key_window.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/login_fixture.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/windowbehaviour/duplicate_ready.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/terminal_options.h"
#include "kit/transfer/file_transfer_request.h"

#include <tidewell/agent_folder.h>

#include <QPointer>

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using Window = QPointer<TerminalWindowController>;

constexpr char noRepeatableSession[] = "Duplicate enabled without a repeatable session";
constexpr char localDuplicateLost[] = "Local duplicate lost options/draft or reused its source";
constexpr char isolationFailed[] = "Duplicate PTY/output isolation failed";
constexpr char duplicateStopReachedSource[] = "Disconnecting duplicate affected its source";
constexpr char missingDuplicateFixture[] = "Missing private duplicate SSH fixture";
constexpr char duplicateKeyNotPrivate[] = "Duplicate fixture key must be private";
constexpr char sourceSSHNotStarted[] = "Source SSH did not start";
constexpr char sshSettingsLost[] = "SSH duplicate lost its captured settings";
constexpr char sshSourceOrDraftChanged[] = "SSH duplicate changed source/draft";
constexpr char sshCloseStoppedSource[] = "SSH duplicate close stopped source";
constexpr char sourceSFTPNotStarted[] = "Source SFTP did not start";
constexpr char consoleTypeChanged[] = "SFTP duplicate changed workflow type";
constexpr char consoleSourceOrDraftChanged[] = "SFTP duplicate changed source/draft";
constexpr char enabledWhileReconfiguring[] = "Duplicate enabled during live settings edits";
constexpr char repeatedTransfer[] = "Duplicate repeated a transfer request";
constexpr char savedProfiles[] = "Duplication implicitly saved profiles";

constexpr std::array<std::string_view, 4> passSentences{
    "PASS Duplicate Session starts an independent local PTY with captured settings and separate output, "
    "preserving the draft",
    "PASS disconnect/close of a duplicate retains source output and leaves its shell running",
    "PASS SSH duplicates use separate typed trust/authentication sessions and original connection settings "
    "without stopping the source",
    "PASS SFTP duplicates retain console type; Change Settings/file-transfer jobs disable duplication; saved "
    "profiles stay unchanged",
};

// Each shell's printf assembles its marker, so the echoed command never holds it.
struct TypedMarker {
    std::string_view command;
    std::string_view marker;
};
constexpr TypedMarker originalMarker{"printf 'ORIGINAL_%s\\n' ONLY\r", "ORIGINAL_ONLY"};
constexpr TypedMarker duplicateMarker{"printf 'DUPLICATE_%s\\n' ONLY\r", "DUPLICATE_ONLY"};
constexpr TypedMarker stillAliveMarker{"printf 'STILL_%s\\n' ALIVE\r", "STILL_ALIVE"};

constexpr BoundedWait markersWait{150, 20ms};
constexpr BoundedWait duplicateEndWait{150, 20ms};
constexpr BoundedWait stillAliveWait{100, 20ms};
constexpr auto localPairSettle = 200ms;

struct DuplicationRun {
    AppModel &model;
    std::string directory;
    // The draft as the model gave it back once set; every phase compares with it.
    kit::ConnectionProfile draft;
    // The fixture server's host-key fingerprint, once the fixture is read.
    std::string fingerprint;
};

struct WindowPair {
    Window source;
    Window duplicate;
};

kit::TerminalOptions localOptions()
{
    kit::TerminalOptions options;
    options.setValue(kit::TerminalValue::savelines, 256);
    return options;
}

kit::ConnectionProfile unrelatedDraft()
{
    return kit::ConnectionProfile("", kit::ConnectionKind::ssh, "unrelated-draft.invalid", std::nullopt, "",
                                  "", 9600);
}

kit::ConnectionProfile duplicateSSHProfile(const LoginFixture &fixture)
{
    kit::ConnectionProfile profile("Duplicate SSH", kit::ConnectionKind::ssh, "127.0.0.1", fixture.port,
                                   kFixtureUser, fixture.privateKeyPath, 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions connection = profile.connectionOptions();
    connection.agentAuthentication = kit::AgentAuthentication::disabled;
    profile.setConnectionOptions(connection);
    return profile;
}

// Only ever stored in a window, never started.
kit::FileTransferRequest unsentUpload(const kit::ConnectionProfile &profile)
{
    return kit::FileTransferRequest(profile, kit::TransferDirection::upload,
                                    std::string(tidewell::kTemporaryRoot) + "/not-sent", "/not-sent");
}

TerminalSession &sessionOf(TerminalWindowController &window) { return window.workspace().session(); }

bool runs(const Window &window) { return window && sessionOf(*window).isRunning(); }

std::string windowText(const Window &window)
{
    return window ? sessionOf(*window).copy(true) : std::string();
}

bool showsMarker(const Window &window, const TypedMarker &typed)
{
    return containsText(windowText(window), typed.marker);
}

void typeCommand(const Window &window, const TypedMarker &typed)
{
    if (window)
        sessionOf(*window).input(typed.command);
}

void stopAndClose(const Window &window)
{
    if (!window)
        return;
    sessionOf(*window).stop();
    window->window()->close();
}

// The current window once Duplicate Session answered `duplicated`: another than the source.
Window duplicateOf(const AppModel &model, const Window &source, bool duplicated, std::string_view failure)
{
    const Window duplicate = model.terminalController();
    require(duplicated && duplicate && duplicate != source, failure);
    return duplicate;
}

// Source, then duplicate, light then dark, each made key and front before its capture.
Task<> captureLocalPair(const std::string &directory, const Window &source, const Window &duplicate)
{
    const std::array<std::pair<Window, std::string_view>, 2> windows{
        {{source, "original"}, {duplicate, "duplicate"}}};
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        for (const auto &[window, stem] : windows) {
            require(!window.isNull(), isolationFailed);
            makeKeyAndFront(*window->window());
            Task<> settled = pause(localPairSettle);
            co_await settled;
            Task<> captured = capture(snapshotImagePath(directory, stem, appearance), window->window(), true);
            co_await captured;
        }
    }
}

// No window may be duplicated; then a Local Terminal and its duplicate with their own shells,
// captured side by side.
Task<WindowPair> duplicateLocalTerminal(DuplicationRun &run)
{
    AppModel &model = run.model;
    model.disconnectAll();
    closeTerminalWindows(model);
    require(!model.canDuplicateSession() && !model.duplicateSession(), noRepeatableSession);

    model.setDraft(unrelatedDraft());
    run.draft = model.draft();
    model.localTerminal(localOptions(), std::nullopt, nullptr);
    const Window source = model.terminalController();
    require(!source.isNull() && model.canDuplicateSession(), localDuplicateLost);
    const Window duplicate = duplicateOf(model, source, model.duplicateSession(), localDuplicateLost);
    require(sessionOf(*duplicate).options() == localOptions() && model.draft() == run.draft,
            localDuplicateLost);

    typeCommand(source, originalMarker);
    typeCommand(duplicate, duplicateMarker);
    Task<bool> printed = waitBounded(markersWait, [&] {
        return showsMarker(source, originalMarker) && showsMarker(duplicate, duplicateMarker);
    });
    co_await printed;
    require(runs(source) && runs(duplicate) && showsMarker(source, originalMarker) &&
                !showsMarker(source, duplicateMarker) && showsMarker(duplicate, duplicateMarker) &&
                !showsMarker(duplicate, originalMarker),
            isolationFailed);
    printLine(passSentences[0]);

    makeSnapshotFolder(run.directory);
    Task<> captured = captureLocalPair(run.directory, source, duplicate);
    co_await captured;
    co_return WindowPair{source, duplicate};
}

// Stopping the duplicate leaves the source's shell answering; then both windows close.
Task<> stopLocalDuplicate(WindowPair pair)
{
    const auto &[source, duplicate] = pair;
    if (duplicate)
        sessionOf(*duplicate).stop();
    Task<bool> ended =
        waitBounded(duplicateEndWait, [&] { return duplicate && !sessionOf(*duplicate).hasChildProcess(); });
    co_await ended;
    typeCommand(source, stillAliveMarker);
    Task<bool> answered = waitBounded(stillAliveWait, [&] { return showsMarker(source, stillAliveMarker); });
    co_await answered;
    require(duplicate && !sessionOf(*duplicate).hasChildProcess() && runs(source) &&
                showsMarker(source, stillAliveMarker),
            duplicateStopReachedSource);
    duplicate->window()->close();
    source->window()->close();
    printLine(passSentences[1]);
}

// How a remote phase's duplicate is waited for and must keep its source's record.
struct RemoteDuplication {
    bool console;
    std::function<bool(const SessionWorkspace &)> keepsRecord;
    std::string_view recordLost;
};

// The launched source ready, then its duplicate beside it, keeping the record, ready too.
Task<WindowPair> readyPair(const DuplicationRun &run, TerminalWindowController &launched,
                           RemoteDuplication duplication)
{
    const Window source = &launched;
    Task<> sourceReady = duplicateReady(launched, duplication.console, run.fingerprint);
    co_await sourceReady;
    const Window duplicate =
        duplicateOf(run.model, source, run.model.duplicateSession(), duplication.recordLost);
    require(duplication.keepsRecord(duplicate->workspace()), duplication.recordLost);
    Task<> duplicateReadied = duplicateReady(*duplicate, duplication.console, run.fingerprint);
    co_await duplicateReadied;
    co_return WindowPair{source, duplicate};
}

// An SSH session and its duplicate of the same profile, both logged in at once.
Task<> duplicateSSHSession(const DuplicationRun &run, const kit::ConnectionProfile &profile)
{
    AppModel &model = run.model;
    TerminalWindowController &launched = launchedWindow(model, model.connect(profile), sourceSSHNotStarted);
    Task<WindowPair> ready = readyPair(
        run, launched,
        {false, [&profile](const SessionWorkspace &workspace) { return workspace.profile == profile; },
         sshSettingsLost});
    const auto [source, duplicate] = co_await ready;
    require(runs(source) && runs(duplicate) && model.draft() == run.draft, sshSourceOrDraftChanged);
    stopAndClose(duplicate);
    require(runs(source), sshCloseStoppedSource);
    stopAndClose(source);
    printLine(passSentences[2]);
}

// An SFTP console and its duplicate console; then duplication refused while the duplicate is
// reconfigured and while it holds a transfer request.
Task<> duplicateConsole(const DuplicationRun &run, const kit::ConnectionProfile &profile)
{
    AppModel &model = run.model;
    TerminalWindowController &launched =
        launchedWindow(model, model.openSFTPConsole(profile), sourceSFTPNotStarted);
    Task<WindowPair> ready = readyPair(
        run, launched,
        {true, [](const SessionWorkspace &workspace) { return workspace.sftpConsole; }, consoleTypeChanged});
    const auto [source, duplicate] = co_await ready;
    require(runs(source) && model.draft() == run.draft, consoleSourceOrDraftChanged);

    model.changeSettings();
    require(!model.canDuplicateSession(), enabledWhileReconfiguring);
    model.cancelConfiguration();
    require(!duplicate.isNull(), repeatedTransfer);
    duplicate->workspace().transfer = unsentUpload(profile);
    require(!model.canDuplicateSession() && !model.duplicateSession(), repeatedTransfer);
    duplicate->workspace().transfer.reset();

    stopAndClose(source);
    stopAndClose(duplicate);
    require(model.connections().empty(), savedProfiles);
    printLine(passSentences[3]);
}

Task<> duplicationScenario(AppModel &model, std::string directory)
{
    DuplicationRun run{model, std::move(directory), model.draft(), {}};
    Task<WindowPair> local = duplicateLocalTerminal(run);
    const WindowPair localPair = co_await local;
    Task<> stopped = stopLocalDuplicate(localPair);
    co_await stopped;

    static const LoginFixtureRefusals refusals{
        {missingDuplicateFixture, missingDuplicateFixture, missingDuplicateFixture}, duplicateKeyNotPrivate};
    const LoginFixture fixture = readLoginFixture("APP_CONNECTION_FIXTURE_INFO", refusals);
    run.fingerprint = fixture.fingerprint;
    const kit::ConnectionProfile profile = duplicateSSHProfile(fixture);
    Task<> ssh = duplicateSSHSession(run, profile);
    co_await ssh;
    Task<> console = duplicateConsole(run, profile);
    co_await console;
    model.disconnectAll();
}

} // namespace

Task<> duplicationSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> concluded =
        concludeSnapshotScenario(model, duplicationScenario(model, directory), "SNAPSHOT done " + directory);
    co_await concluded;
}

} // namespace app::verification
