/*
 * The "final-output" snapshot suite: children that end at once must leave their last output in
 * the terminal and the raw log before exactly one completion, with both PTY descriptors closed.
 * Eight immediate shell exits relaunched in one hidden session, one more whose last output is
 * written while the tick that will reap it runs, a Disconnect of that session, then passive
 * Telnet connections to the driver's servers that close at once (one after 300,000 bytes), the
 * last window captured in both appearances.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/clipboard/mouse_fixtures.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"
#include "kit/text/unicode_text.h"

#include <QPointer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

// The child wait: 300 checks, 20 ms after each that still finds a child.
constexpr BoundedWait finalOutputChildWait{300, 20ms};
// Blocks the main thread, so that the child ends before any tick can read it.
constexpr auto tickFreeSleep = 100ms;
constexpr int localRuns = 8;
constexpr int lastRunStatus = 7;
// How long a tick is held for the released child to exit: 300 checks, 10 ms apart.
constexpr int releasedExitChecks = 300;
constexpr auto releasedExitStep = 10ms;
constexpr std::size_t finalOutputPorts = 6;
constexpr std::size_t payloadConnection = 5;
constexpr std::size_t payloadBytes = 300000;
constexpr std::size_t failureOutputCharacters = 400;
constexpr std::size_t finalOutputFixtureLimit = 64 * 1024;

constexpr char privateStorageRefused[] = "Final output requires private test storage";
constexpr char slaveNotRetained[] = "Native session did not retain its private PTY slave";
constexpr char localExitLost[] =
    "Immediate local exit lost final output/log bytes, callback order, status or descriptor cleanup";
constexpr char releasedOutputLost[] =
    "Output written while the reaping tick ran lost its bytes, callback order, status or descriptor cleanup";
constexpr char releasedChildKept[] = "Released child did not exit while its session's tick waited";
constexpr char disconnectKeptGuard[] = "Disconnect retained a PTY guard";
constexpr char disconnectUnfinished[] = "Disconnect failed to reap and complete after releasing its guard";
constexpr char telnetNotLaunched[] = "Rapid-close Telnet connection failed to launch";
constexpr char payloadLost[] = "Final output lost bytes across bounded read ticks";
constexpr char noRetainedTerminal[] = "Missing retained final-output terminal";

const PrivateFixtureRefusals finalOutputRefusals{
    "Missing private final-output fixture",
    "Missing private final-output fixture",
    "Invalid final-output fixture",
};

// The question about an existing log file, never asked under overwrite: cancel.
int cancelLogQuestion(const char *) { return 0; }

kit::LoggingOptions rawLog(const std::filesystem::path &path)
{
    kit::LoggingOptions logging;
    logging.mode = kit::SessionLogMode::raw;
    logging.path = path.string();
    logging.existingFile = kit::ExistingLogFile::overwrite;
    logging.flushFrequently = true;
    logging.includeHeader = false;
    return logging;
}

int openDescriptors(const TerminalSession &session)
{
    return int(session.descriptor() >= 0) + int(session.slaveGuard() >= 0);
}

bool endedCleanly(const TerminalSession &session, std::string_view marker)
{
    return !session.isRunning() && !session.hasChildProcess() && openDescriptors(session) == 0 &&
           containsText(engineText(session), marker);
}

// The raw log of every local run, overwritten by each.
std::filesystem::path localLog(const AppModel &model) { return model.dataFolder() / "final-output.log"; }

// The bytes of a log the scenario wrote; a file that cannot be read ends the run.
std::string logBytes(const std::filesystem::path &path)
{
    const std::optional<std::string> bytes = readWholeFile(path.string());
    if (!bytes)
        throw kit::ProfileError("The final-output log " + path.string() + " cannot be read.");
    return *bytes;
}

// No sleep once the child is gone; `session` is read afresh before each check.
Task<> waitForNoChild(std::function<const TerminalSession *()> session)
{
    Task<bool> ended = waitBounded(finalOutputChildWait, [session] {
        const TerminalSession *current = session();
        return !current || !current->hasChildProcess();
    });
    co_await ended;
}

struct LocalRun {
    std::string marker;
    int status = 0;
    std::string before = {}; // shell commands run before the marker is printed
    const char *lost = localExitLost; // the failure sentence
};

LocalRun localRun(int index)
{
    return {"NATIVE_FINAL_LOCAL_" + std::to_string(index), index == localRuns - 1 ? lastRunStatus : 0};
}

constexpr char releasingTitle[] = "NATIVE_FINAL_RELEASE";

// Sets its title, then waits for one line before its marker and its exit.
LocalRun releasedRun()
{
    return {"NATIVE_FINAL_RELEASED", 0,
            "printf '\\033]2;" + std::string(releasingTitle) + "\\007'; read -r line; ", releasedOutputLost};
}

// What a run's completion handler leaves for the run to judge.
struct CompletionRecord {
    int calls = 0;
    bool verdict = false;
};

Task<> immediateLocalExit(AppModel &model, TerminalSession &session, std::filesystem::path log, LocalRun run)
{
    session.configureLogging(rawLog(log), "private-fixture", 0, cancelLogQuestion);
    const auto record = std::make_shared<CompletionRecord>();
    session.onCompletion = [record, run, guarded = QPointer<TerminalSession>(&session)](int status,
                                                                                        bool cancelled) {
        ++record->calls;
        record->verdict = status == run.status && !cancelled && guarded && endedCleanly(*guarded, run.marker);
    };
    const std::string command =
        run.before + "printf '" + run.marker + "\\n'; exit " + std::to_string(run.status);
    session.launch(shellRequest(model, {"-c", command}, "Final output"));
    require(openDescriptors(session) == 2, slaveNotRetained);
    std::this_thread::sleep_for(tickFreeSleep);
    Task<> ended = waitForNoChild([&session] { return &session; });
    co_await ended;
    require(record->calls == 1 && record->verdict, run.lost);
    require(containsText(logBytes(log), run.marker), run.lost);
}

Task<> immediateLocalExits(AppModel &model, TerminalSession &session)
{
    for (int index = 0; index < localRuns; ++index) {
        Task<> ran = immediateLocalExit(model, session, localLog(model), localRun(index));
        co_await ran;
    }
    printLine("PASS eight immediate native shell exits retain final output/raw logs before exactly one "
              "completion, including nonzero status and same-engine relaunch; both owned PTY descriptors "
              "close");
}

// True once the child has exited, without reaping it: the session's tick does that.
bool exitedUnreaped(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Sends the waiting child its line and holds the main thread until the child has exited.
bool releaseAndAwaitExit(const TerminalSession &session)
{
    const char line = '\n';
    if (write(session.descriptor(), &line, 1) != 1)
        return false;
    for (int check = 0; check < releasedExitChecks; ++check) {
        if (exitedUnreaped(session.processID()))
            return true;
        std::this_thread::sleep_for(releasedExitStep);
    }
    return false;
}

// The session announces the child's title inside its tick, after that tick read the child's
// output and before it looks for the child's end. The announcement releases the child and holds
// the tick until the child has exited, so the tick that reaps it has the marker (and the echoed
// line) still unread: only a session that reads once more after reaping shows them.
Task<> outputAtReaping(AppModel &model, TerminalSession &session)
{
    const auto released = std::make_shared<bool>(false);
    const QMetaObject::Connection releasing =
        QObject::connect(&session, &TerminalSession::titleChanged, &session, [released, &session] {
            if (session.title() == releasingTitle)
                *released = releaseAndAwaitExit(session);
        });
    Task<> ran = immediateLocalExit(model, session, localLog(model), releasedRun());
    co_await ran;
    QObject::disconnect(releasing);
    require(*released, releasedChildKept);
    printLine("PASS output a child writes while the tick that reaps it runs reaches the terminal and raw "
              "log before exactly one completion");
}

Task<> disconnectReleasesDescriptors(AppModel &model, TerminalSession &session)
{
    const auto cancelled = std::make_shared<bool>(false);
    session.onCompletion = [cancelled](int, bool wasCancelled) { *cancelled = wasCancelled; };
    session.launch(fixtureRequest(model, "/bin/sleep", {"30"}, "Private cancellation"));
    session.stop();
    require(openDescriptors(session) == 0, disconnectKeptGuard);
    Task<> ended = waitForNoChild([&session] { return &session; });
    co_await ended;
    require(!session.hasChildProcess() && *cancelled, disconnectUnfinished);
    printLine("PASS Disconnect releases both descriptors immediately, reaps its owned child and retains "
              "cancellation completion");
}

std::vector<std::int64_t> fixturePorts()
{
    const PrivateFixture fixture = readPrivateFixture("APP_FINAL_OUTPUT_FIXTURE", kFinalOutputFixturePrefix,
                                                      finalOutputFixtureLimit, finalOutputRefusals);
    const auto ports = fixture.file.fields().required<std::vector<std::int64_t>>("ports");
    require(ports.size() == finalOutputPorts, finalOutputRefusals.invalid);
    return ports;
}

std::filesystem::path networkLog(const AppModel &model, std::size_t index)
{
    return model.dataFolder() / ("network-final-" + std::to_string(index) + ".log");
}

kit::ConnectionProfile rapidCloseProfile(const AppModel &model, std::size_t index, std::int64_t port)
{
    kit::ConnectionProfile profile("", kit::ConnectionKind::telnet, "127.0.0.1", port, kFixtureUser, "",
                                   9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.telnetPassive = true;
    profile.setConnectionOptions(options);
    if (index == payloadConnection)
        profile.setLoggingOptions(rawLog(networkLog(model, index)));
    return profile;
}

// The last characters (grapheme clusters) of the text, at most `count`.
std::string lastCharacters(const std::string &text, std::size_t count)
{
    const std::vector<std::string_view> clusters = kit::text::graphemes(text);
    if (clusters.size() <= count)
        return text;
    return text.substr(std::size_t(clusters[clusters.size() - count].data() - text.data()));
}

std::string closureFailure(std::size_t index, bool verdict, const TerminalSession &session)
{
    const auto yesNo = [](bool value) { return value ? std::string("true") : std::string("false"); };
    return "Immediate TCP/helper closure failed at " + std::to_string(index) +
           ", callback=" + yesNo(verdict) + ", state=" + session.state() +
           ", child=" + yesNo(session.hasChildProcess()) +
           ", fds=" + std::to_string(openDescriptors(session)) +
           ", output=" + lastCharacters(engineText(session), failureOutputCharacters);
}

Task<> rapidCloseConnection(AppModel &model, std::size_t index, std::int64_t port)
{
    const TerminalWindowController &controller =
        launchedWindow(model, model.connect(rapidCloseProfile(model, index, port)), telnetNotLaunched);
    TerminalSession &session = controller.workspace().session();
    const std::string marker = "NATIVE_FINAL_TCP_" + std::to_string(index);
    const auto verdict = std::make_shared<bool>(endedCleanly(session, marker));
    session.onCompletion = [verdict, marker, guarded = QPointer<TerminalSession>(&session)](int, bool) {
        *verdict = guarded && openDescriptors(*guarded) == 0 && containsText(engineText(*guarded), marker);
    };
    std::this_thread::sleep_for(tickFreeSleep);
    // The window stays (closeOnExit never) and keeps its controller; its session is read afresh.
    Task<> ended = waitForNoChild([&controller] { return &controller.workspace().session(); });
    co_await ended;
    const TerminalSession &current = controller.workspace().session();
    if (!*verdict || current.hasChildProcess())
        throw kit::ProfileError(closureFailure(index, *verdict, current));
    if (index == payloadConnection)
        require(std::size_t(std::ranges::count(logBytes(networkLog(model, index)), 'X')) == payloadBytes,
                payloadLost);
}

Task<> rapidCloseConnections(AppModel &model)
{
    const std::vector<std::int64_t> ports = fixturePorts();
    for (std::size_t index = 0; index < ports.size(); ++index) {
        if (ports[index] == 0)
            continue;
        Task<> connected = rapidCloseConnection(model, index, ports[index]);
        co_await connected;
    }
    const auto used = std::ranges::count_if(ports, [](std::int64_t port) { return port > 0; });
    printLine("PASS " + std::to_string(used) +
              " actual passive Telnet connection(s) retain final marker across immediate server/helper "
              "closure without acknowledgement or peer sleeps; 300000 final payload bytes drain to raw log "
              "across read budgets");
}

Task<> captureLastTerminal(AppModel &model, const std::string &directory)
{
    const TerminalWindowController *controller = model.terminalController();
    require(controller != nullptr, noRetainedTerminal);
    makeSnapshotFolder(directory);
    Task<> captured = captureAppearancePair(controller->window(), directory, "final-output");
    co_await captured;
    model.disconnectAll();
}

bool networkOnly()
{
    const char *value = std::getenv("APP_FINAL_OUTPUT_NETWORK_ONLY");
    return value && std::string_view(value) == "1";
}

Task<> finalOutputStages(AppModel &model, std::string directory)
{
    require(isPrivatePath(model.dataFolder().native()), privateStorageRefused);
    // Never shown: the scenario owns it, and the completion handlers hold it weakly.
    const auto session = std::make_unique<TerminalSession>(kit::TerminalOptions());
    if (!networkOnly()) {
        Task<> local = immediateLocalExits(model, *session);
        co_await local;
        Task<> atReaping = outputAtReaping(model, *session);
        co_await atReaping;
        Task<> disconnected = disconnectReleasesDescriptors(model, *session);
        co_await disconnected;
    }
    Task<> network = rapidCloseConnections(model);
    co_await network;
    Task<> captured = captureLastTerminal(model, directory);
    co_await captured;
}

} // namespace

Task<> finalOutputSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> stages = finalOutputStages(model, directory);
    co_await concludeSnapshotScenario(model, std::move(stages), "SNAPSHOT done " + directory);
}

} // namespace app::verification
