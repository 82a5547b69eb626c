/*
 * TerminalSession's launch and tick with real children: the environment, line modes and
 * descriptors the child sees (env, stty -a, /proc), refused launches, exec failure and exit
 * statuses, a 1 MiB burst spread over ticks, the remote title, the bell and remote window
 * requests.
 */
#include "../qt_application.h"
#include "session_test_support.h"

#include "app/session/terminal_session.h"

#include "../../kit/kit_test_support.h"

#include <tidewell/kx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>

using namespace std::chrono_literals;
using app_test::logged;

namespace {

using app::Environment;

const Environment plainEnvironment{{"PATH", "/usr/bin:/bin"}, {"TIDEWELL_NATIVE_REKEY", "1"}};

std::unique_ptr<app::TerminalSession> newSession(kit::TerminalOptions options = {})
{
    app_test::ensureApplication();
    return std::make_unique<app::TerminalSession>(std::move(options));
}

// Whether the terminal's text (scroll-back included) holds `text`.
bool shows(app::TerminalSession &session, const std::string &text)
{
    return std::string(kx_terminal_copy(session.engine(), 1)).find(text) != std::string::npos;
}

bool endsWithState(app::TerminalSession &session, const std::string &state)
{
    return app_test::waitUntil([&] { return session.state() == state; }, 10s);
}

// Runs `script` under /bin/sh, which writes what it reports into the file it is given as $1,
// and answers that file's text once the session has ended.
std::string reportOf(app::TerminalSession &session, app::LaunchRequest request, const std::string &script,
                     const Environment &environment = plainEnvironment)
{
    kit_test::TemporaryFolder folder;
    const std::filesystem::path report = folder / "report";
    request.arguments = {"-c", script, "sh", report.string()};
    session.launch(request, environment);
    EXPECT_TRUE(endsWithState(session, "Session ended"));
    return kit_test::readFile(report);
}

using kit_test::lines;

bool hasLine(const std::string &text, const std::string &line)
{
    const std::vector<std::string> all = lines(text);
    return std::find(all.begin(), all.end(), line) != all.end();
}

// The stty -a flags, each a word such as "echo" or "-icanon".
bool hasMode(const std::string &stty, const std::string &mode)
{
    return (" " + stty + " ").find(" " + mode + " ") != std::string::npos ||
           stty.find(" " + mode + "\n") != std::string::npos;
}

TEST(SessionLaunch, LocalShellSeesTheTerminalVariablesAndItsLineModes)
{
    kit::TerminalOptions options;
    options.setValue(kit::TerminalValue::localecho, 1); // force off
    options.setValue(kit::TerminalValue::localedit, 0); // force on
    auto session = newSession(options);
    const std::string report = reportOf(*session, app_test::launchRequest("/bin/sh", {}),
                                        "env > \"$1\"; stty -a >> \"$1\"", plainEnvironment);
    EXPECT_TRUE(hasLine(report, "TERM=xterm-256color"));
    EXPECT_TRUE(hasLine(report, "COLORTERM=truecolor"));
    EXPECT_TRUE(hasLine(report, "LC_CTYPE=C.UTF-8"));
    EXPECT_TRUE(hasLine(report, "ZIVADURO=" + app_test::helperStorage().string()));
    EXPECT_TRUE(hasLine(report, "PATH=/usr/bin:/bin"));
    EXPECT_EQ(report.find("TIDEWELL_"), std::string::npos);
    EXPECT_TRUE(hasMode(report, "-echo"));
    EXPECT_TRUE(hasMode(report, "icanon"));

    struct stat st;
    ASSERT_EQ(::stat(app_test::helperStorage().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(logged(*session, "Session opened"));
}

TEST(SessionLaunch, WithAChannelTheHelperGetsItsDescriptorAndSetsItsOwnModes)
{
    kit::TerminalOptions options;
    options.setValue(kit::TerminalValue::localecho, 1);
    options.setValue(kit::TerminalValue::localedit, 1);
    auto session = newSession(options);
    app::LaunchRequest request = app_test::launchRequest("/bin/sh", {});
    request.flags.nativeSerial = true;
    const std::string report =
        reportOf(*session, request,
                 "env > \"$1\"; [ -e /proc/$$/fd/$TIDEWELL_EVENT_FD ] && echo channel-open >> \"$1\"; "
                 "stty -a >> \"$1\"");
    EXPECT_TRUE(hasLine(report, "TIDEWELL_NATIVE_SERIAL=1"));
    EXPECT_TRUE(hasLine(report, "channel-open"));
    EXPECT_NE(report.find("TIDEWELL_EVENT_FD="), std::string::npos);
    EXPECT_EQ(report.find("TIDEWELL_NATIVE_REKEY"), std::string::npos)
        << "an inherited flag never reaches the child";
    // The pseudo-terminal keeps the driver's own modes.
    EXPECT_TRUE(hasMode(report, "echo"));
    EXPECT_TRUE(hasMode(report, "icanon"));
    EXPECT_TRUE(session->nativeRequests().hasChannel());
}

// Descriptor numbers of `ls -l /proc/PID/fd` lines in the report, per "== name" section, each
// with what it refers to.
std::map<std::string, std::map<int, std::string>> descriptorSections(const std::string &report)
{
    std::map<std::string, std::map<int, std::string>> sections;
    std::string current;
    for (const std::string &line : lines(report)) {
        if (line.rfind("== ", 0) == 0) {
            current = line.substr(3);
            sections[current];
            continue;
        }
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        const std::size_t start = line.rfind(' ', arrow - 1) + 1;
        sections[current][std::stoi(line.substr(start, arrow - start))] = line.substr(arrow + 4);
    }
    return sections;
}

// The numbers, less those the program opened on its own terminal (the shell keeps one).
std::set<int> inherited(const std::map<int, std::string> &descriptors)
{
    std::set<int> numbers;
    for (const auto &[fd, target] : descriptors)
        if (fd <= 2 || target != descriptors.at(0))
            numbers.insert(fd);
    return numbers;
}

TEST(SessionLaunch, ALocalShellAndItsChildHoldOnlyTheirStandardDescriptors)
{
    // A helper session with an event channel runs beside it, and the test process holds a
    // descriptor without close-on-exec, as a library of the application might.
    auto helper = newSession();
    app::LaunchRequest withChannel = app_test::launchRequest("/bin/sh", {"-c", "sleep 30"});
    withChannel.flags.nativeSerial = true;
    helper->launch(withChannel, plainEnvironment);
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);

    auto shell = newSession();
    const std::string report = reportOf(*shell, app_test::launchRequest("/bin/sh", {}),
                                        "{ echo '== shell'; ls -l /proc/$$/fd; } > \"$1\"; "
                                        "sh -c 'echo \"== child\"; ls -l /proc/$$/fd' >> \"$1\"");
    ::close(stray);
    helper->stop();

    const auto sections = descriptorSections(report);
    const std::set<int> standard{0, 1, 2};
    ASSERT_EQ(sections.size(), 2u) << report;
    EXPECT_EQ(inherited(sections.at("shell")), standard) << report;
    EXPECT_EQ(inherited(sections.at("child")), standard) << report;
}

TEST(SessionLaunch, RefusedLaunchesLeaveTheSessionAsItWas)
{
    auto session = newSession();
    kit_test::TemporaryFolder folder;
    app::LaunchRequest missing = app_test::launchRequest("/nonexistent/trelk", {});
    missing.storageDirectory = folder / "never-made";
    EXPECT_EQ(kit_test::profileErrorOf([&] { session->launch(missing); }),
              "The terminal helper is missing. Rebuild or reinstall Kestrune.");
    EXPECT_FALSE(std::filesystem::exists(missing.storageDirectory));
    EXPECT_EQ(session->state(), "Ready");

    session->launch(app_test::launchRequest("/bin/sh", {"-c", "sleep 30"}), plainEnvironment);
    EXPECT_EQ(session->state(), "Session open");
    EXPECT_EQ(kit_test::profileErrorOf(
                  [&] { session->launch(app_test::launchRequest("/bin/sh", {}), plainEnvironment); }),
              "Disconnect the current session first.");
    session->stop();
    EXPECT_EQ(kit_test::profileErrorOf(
                  [&] { session->launch(app_test::launchRequest("/bin/sh", {}), plainEnvironment); }),
              "Disconnect the current session first.")
        << "the stopped child is not reaped yet";
    ASSERT_TRUE(endsWithState(*session, "Disconnected"));
    EXPECT_NO_THROW(session->launch(app_test::launchRequest("/bin/sh", {"-c", "exit 0"}), plainEnvironment));
    EXPECT_TRUE(endsWithState(*session, "Session ended"));
}

TEST(SessionLaunch, ExitStatusesEndTheSession)
{
    struct Case {
        std::string script;
        int status;
        std::string state;
    };
    for (const Case &c :
         {Case{"exit 3", 3, "Session ended (3)"}, Case{"kill -9 $$", 137, "Session ended (137)"},
          Case{"exit 0", 0, "Session ended"}}) {
        SCOPED_TRACE(c.script);
        auto session = newSession();
        std::vector<int> exits;
        std::vector<std::pair<int, bool>> completions;
        session->onExit = [&](int status) { exits.push_back(status); };
        session->onCompletion = [&](int status, bool stopped) { completions.emplace_back(status, stopped); };
        session->launch(app_test::launchRequest("/bin/sh", {"-c", c.script}), plainEnvironment);
        ASSERT_TRUE(endsWithState(*session, c.state));
        EXPECT_TRUE(logged(*session, c.state));
        EXPECT_FALSE(session->isRunning());
        EXPECT_FALSE(session->hasChildProcess());
        EXPECT_EQ(exits, std::vector<int>{c.status});
        EXPECT_EQ(completions, (std::vector<std::pair<int, bool>>{{c.status, false}}));
    }
}

TEST(SessionLaunch, AProgramThatCannotBeExecutedEndsWith127AfterItsMessage)
{
    kit_test::TemporaryFolder folder;
    const std::filesystem::path script = folder / "broken";
    kit_test::writeFile(script, "#!/nonexistent/interpreter\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    auto session = newSession();
    session->launch(app_test::launchRequest(script.string(), {}), plainEnvironment);
    ASSERT_TRUE(endsWithState(*session, "Session ended (127)"));
    EXPECT_NE(session->copy(true).find("Unable to launch the terminal process."), std::string::npos);
}

TEST(SessionLaunch, StoppedSessionEndsDisconnectedWithoutOnExit)
{
    auto session = newSession();
    bool exited = false;
    std::optional<std::pair<int, bool>> completion;
    session->onExit = [&](int) { exited = true; };
    session->onCompletion = [&](int status, bool stopped) { completion.emplace(status, stopped); };
    session->launch(app_test::launchRequest("/bin/sh", {"-c", "sleep 30"}), plainEnvironment);
    session->stop();
    ASSERT_TRUE(endsWithState(*session, "Disconnected"));
    EXPECT_FALSE(exited);
    ASSERT_TRUE(completion);
    EXPECT_TRUE(completion->second);
}

TEST(SessionTick, AOneMebibyteBurstIsTakenOverAtLeastFourTicks)
{
    auto session = newSession();
    std::vector<std::size_t> perTick;
    session->tickProbe = [&](std::size_t bytes, double, std::size_t) {
        if (bytes > 0)
            perTick.push_back(bytes);
    };
    session->launch(app_test::launchRequest(
                        "/usr/bin/python3",
                        {"-c", "import sys, time\nsys.stdout.write('x' * 1048576)\nsys.stdout.flush()\n"
                               "time.sleep(30)\n"}),
                    plainEnvironment);
    std::size_t total = 0;
    ASSERT_TRUE(app_test::waitUntil(
        [&] {
            total = 0;
            for (std::size_t bytes : perTick)
                total += bytes;
            return total >= 1048576;
        },
        20s));
    EXPECT_EQ(total, 1048576u);
    EXPECT_GE(perTick.size(), 4u);
    EXPECT_LE(*std::max_element(perTick.begin(), perTick.end()), 262144u);
}

TEST(SessionTick, RemoteTitleIsCutTo200CharactersAndAnEmptyOneKeepsIt)
{
    auto session = newSession();
    session->launch(
        app_test::launchRequest("/usr/bin/python3",
                                {"-c", "import sys, time\n"
                                       "sys.stdout.write('\\033]0;' + '\\u00e9' * 300 + '\\007')\n"
                                       "sys.stdout.flush(); sys.stdin.readline()\n"
                                       "sys.stdout.write('\\033]0;\\007'); print('done', flush=True)\n"
                                       "time.sleep(30)\n"}),
        plainEnvironment);
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += "\u00e9";
    ASSERT_TRUE(app_test::waitUntil([&] { return session->title() == expected; }, 5s)) << session->title();
    // The empty title comes once the first has been taken, then "done" after it.
    session->input("\r");
    ASSERT_TRUE(app_test::waitUntil([&] { return shows(*session, "done"); }, 5s));
    EXPECT_EQ(session->title(), expected);
}

TEST(SessionTick, BellRaisesTheAttentionGenerationOnlyWhenAsked)
{
    for (bool bounce : {false, true}) {
        SCOPED_TRACE(bounce);
        kit::TerminalOptions options;
        options.dockBounceOnBell = bounce;
        // No sound from the test.
        options.setValue(kit::TerminalValue::beep, 0);
        auto session = newSession(options);
        // Two bells 0.3 s apart are two bursts; "done" shows once both have been taken.
        session->launch(app_test::launchRequest(
                            "/bin/sh", {"-c", "printf '\\a'; sleep 0.3; printf '\\a'; echo done; sleep 30"}),
                        plainEnvironment);
        ASSERT_TRUE(app_test::waitUntil([&] { return shows(*session, "done"); }, 5s));
        EXPECT_EQ(session->bellAttentionGeneration(), bounce ? 2u : 0u);
    }
}

TEST(SessionTick, RemoteWindowRequestsReachTheWindowOnlyWhenAllowed)
{
    for (bool blocked : {false, true}) {
        SCOPED_TRACE(blocked);
        kit::TerminalOptions options;
        options.setFlag(kit::TerminalFlag::no_remote_resize, blocked);
        auto session = newSession(options);
        std::vector<app::ApplicationResizeRequest> resizes;
        std::vector<std::pair<int, int>> moves;
        session->onResizeRequest = [&](app::TerminalSession &, const app::ApplicationResizeRequest &request) {
            resizes.push_back(request);
        };
        session->onMoveRequest = [&](app::TerminalSession &, int x, int y) { moves.emplace_back(x, y); };
        // A grid, a move and a pixel size.
        session->launch(app_test::launchRequest("/bin/sh", {"-c", "printf '\\033[8;30;100t\\033[3;40;50t"
                                                                  "\\033[4;300;600t'; echo done; sleep 30"}),
                        plainEnvironment);
        ASSERT_TRUE(
            app_test::waitUntil([&] { return session->copy(true).find("done") != std::string::npos; }, 5s));
        if (blocked) {
            EXPECT_TRUE(resizes.empty());
            EXPECT_TRUE(moves.empty());
            continue;
        }
        EXPECT_EQ(resizes, (std::vector<app::ApplicationResizeRequest>{
                               {app::ApplicationResizeRequest::Grid{kit::TerminalDimensions(100, 30)}},
                               {app::ApplicationResizeRequest::Pixels{600, 300}}}));
        EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{40, 50}}));
    }
}

} // namespace
