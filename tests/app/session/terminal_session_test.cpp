/*
 * TerminalSession with real children: a shell taking typed input, stop with the delayed kill and
 * the final state, the pseudo-terminal's descriptors closed after either end, teardown without a
 * zombie, the input queue against a child that stops reading, the paste limits and one paste at a
 * time, the bytes a key gives only while there is no child, and Control-C with queued input and
 * during a bracketed paste on the wire (where what the kernel holds stays, so the child sees the
 * bracket opened before it is closed), and typed input staged in the engine's queue refusing a reset
 * until it is discarded, never reaching the child.
 */
#include "../pty_reading.h"
#include "../qt_application.h"
#include "session_test_support.h"

#include "event_count.h"
#include "session_ticks.h"

#include "app/session/input_limits.h"
#include "app/session/terminal_session.h"
#include "app/verification/clipboard/backpressure_fixtures.h"

#include <gtest/gtest.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

std::string sentence(app::InputRefusal refusal) { return std::string(app::refusalSentence(refusal)); }

std::unique_ptr<app::TerminalSession> newSession(kit::TerminalOptions options = {})
{
    app_test::ensureApplication();
    return std::make_unique<app::TerminalSession>(std::move(options));
}

// A session running a python3 script that prints "ready" once it is set up; the argument
// becomes sys.argv[1].
std::unique_ptr<app::TerminalSession> startSession(const std::string &script,
                                                   const std::string &argument = "")
{
    auto session = newSession();
    EXPECT_NO_THROW(
        session->launch(app_test::launchRequest("/usr/bin/python3", {"-c", script, argument}), {}));
    EXPECT_TRUE(
        app_test::waitUntil([&] { return session->copy(true).find("ready") != std::string::npos; }, 5s));
    return session;
}

const std::string ignoresHangUpWithoutReading = "import signal, time, tty\n"
                                                "signal.signal(signal.SIGHUP, signal.SIG_IGN)\n"
                                                "tty.setraw(0)\n"
                                                "print('ready', flush=True)\n"
                                                "time.sleep(30)\n";

// A child that reads nothing until the file sys.argv[1] exists, then reads until a Control-C
// (at most 5 s) and writes everything it read in hex to sys.argv[1] + ".out".
const std::string readsUpToControlCAfterGo =
    "import os, select, sys, tty, time\n"
    "tty.setraw(0)\n"
    "print('ready', flush=True)\n"
    "while not os.path.exists(sys.argv[1]): time.sleep(0.01)\n"
    "data = b''\n"
    "deadline = time.monotonic() + 5\n"
    "while not data.endswith(b'\\x03') and time.monotonic() < deadline:\n"
    "    if select.select([0], [], [], 0.05)[0]:\n"
    "        data += os.read(0, 65536)\n"
    "open(sys.argv[1] + '.part', 'w').write(data.hex())\n"
    "os.rename(sys.argv[1] + '.part', sys.argv[1] + '.out')\n"
    "time.sleep(30)\n";

// The go file of readsUpToControlCAfterGo in a temporary folder, and what the child reported.
class HeldReader {
public:
    HeldReader()
    {
        EXPECT_NE(mkdtemp(folder_), nullptr);
        go_ = std::string(folder_) + "/go";
    }
    ~HeldReader()
    {
        unlink((go_ + ".out").c_str());
        unlink(go_.c_str());
        rmdir(folder_);
    }
    const std::string &goPath() const { return go_; }

    // Lets the child read and answers the hex of the bytes it read up to the Control-C.
    std::string release() const
    {
        EXPECT_EQ(close(open(go_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);
        const std::string out = go_ + ".out";
        // The report appears whole, by a rename.
        EXPECT_TRUE(app_test::waitUntil([&] { return access(out.c_str(), F_OK) == 0; }, 5s));
        std::ifstream report(out);
        return std::string(std::istreambuf_iterator<char>(report), {});
    }

private:
    char folder_[32] = "/tmp/kestrune-session-XXXXXX";
    std::string go_;
};

int writeNotifiers(const app::TerminalSession &session)
{
    return int(session.findChildren<QSocketNotifier *>().size());
}

} // namespace

TEST(TerminalSession, ASizeFromTheOptionsOrEightyByTwentyFourAndClampedResizes)
{
    EXPECT_EQ(newSession()->columns(), 80);
    kit::TerminalOptions sized;
    sized.initialDimensions = kit::TerminalDimensions(132, 43);
    auto session = newSession(sized);
    EXPECT_EQ(session->columns(), 132);
    EXPECT_EQ(session->rows(), 43);
    EXPECT_EQ(session->state(), "Ready");
    EXPECT_EQ(session->title(), "Terminal");

    int changes = 0;
    QObject::connect(&session->screen(), &app::TerminalScreenView::changed, [&](bool) { ++changes; });
    session->resize(132, 43);
    EXPECT_EQ(changes, 0);
    session->resize(1, 1000);
    EXPECT_EQ(session->columns(), 2);
    EXPECT_EQ(session->rows(), 500);
    EXPECT_EQ(changes, 1);
}

TEST(TerminalSession, AShellTakesTypedInputAndEndsByItself)
{
    auto session = newSession();
    ASSERT_NO_THROW(session->launch(app_test::launchRequest("/bin/sh", {}, "Shell"),
                                    {{"PATH", "/usr/bin:/bin"}, {"PS1", "$ "}}));
    EXPECT_EQ(session->title(), "Shell");
    int exitStatus = -1;
    session->onExit = [&](int status) { exitStatus = status; };
    session->input("echo $((6 * 7))x\r");
    EXPECT_TRUE(
        app_test::waitUntil([&] { return session->copy(true).find("42x") != std::string::npos; }, 5s));
    EXPECT_GE(session->descriptor(), 0);
    EXPECT_GE(session->slaveGuard(), 0);
    session->input("exit 3\r");
    EXPECT_TRUE(app_test::waitUntil([&] { return !session->isRunning(); }, 5s));
    EXPECT_EQ(session->state(), "Session ended (3)");
    EXPECT_EQ(exitStatus, 3);
    EXPECT_FALSE(session->hasChildProcess());
    EXPECT_EQ(session->descriptor(), -1);
    EXPECT_EQ(session->slaveGuard(), -1);
}

TEST(TerminalSession, StopHangsUpAndAChildIgnoringItIsGoneAboutOneSecondLater)
{
    auto session = startSession(ignoresHangUpWithoutReading);
    EXPECT_EQ(session->state(), "Session open");
    EXPECT_TRUE(session->isRunning());
    int exits = 0;
    session->onExit = [&](int) { ++exits; };
    std::vector<std::string> statesSeen;
    QObject::connect(session.get(), &app::TerminalSession::stateChanged,
                     [&] { statesSeen.push_back(session->state()); });
    const auto start = std::chrono::steady_clock::now();
    session->stop();
    EXPECT_EQ(session->state(), "Disconnecting\u2026");
    EXPECT_FALSE(session->isRunning());
    session->stop(); // a second hang-up before the child is reaped
    EXPECT_EQ(app_test::eventCount(*session, "Disconnect requested"), 2);
    EXPECT_TRUE(app_test::waitUntil([&] { return session->state() == "Disconnected"; }, 3s));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 900ms);
    EXPECT_LE(took, 2s);
    EXPECT_FALSE(session->hasChildProcess());
    EXPECT_EQ(session->descriptor(), -1);
    EXPECT_EQ(session->slaveGuard(), -1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(statesSeen, (std::vector<std::string>{"Disconnecting\u2026", "Disconnected"}));

    session->stop(); // after the reaping: nothing more to hang up
    EXPECT_EQ(app_test::eventCount(*session, "Disconnect requested"), 2);
    EXPECT_EQ(session->state(), "Disconnected");
}

TEST(TerminalSession, StopWithoutAChildAndRestartFailures)
{
    auto session = newSession();
    session->stop();
    EXPECT_EQ(session->state(), "Ready");
    EXPECT_TRUE(session->eventLog().events().empty());
    session->reportRestartFailure("No such helper.");
    EXPECT_EQ(session->state(), "Restart failed: No such helper.");
    EXPECT_EQ(session->eventLog().events().back().message, "Restart failed: No such helper.");
}

TEST(TerminalSession, TeardownLeavesNoZombie)
{
    auto session = startSession(ignoresHangUpWithoutReading);
    const pid_t pid = session->processID();
    ASSERT_GT(pid, 0);
    session.reset();
    const auto took = app_test::timeUntilUnlisted(pid, 3s);
    ASSERT_TRUE(took);
    EXPECT_LE(*took, 1500ms); // killed after 20 polls, not after the 1 s of stop()
}

TEST(TerminalSession, AChildThatStopsReadingMakesOneWriteSourceWaitAndTheQueueRefusePastItsLimit)
{
    auto session = startSession(ignoresHangUpWithoutReading);
    const std::string chunk(1'000'000, 'k');
    for (int i = 0; i < 8; ++i)
        session->input(chunk);
    EXPECT_EQ(session->inputError(), std::nullopt);
    EXPECT_TRUE(session->waitingForWritable());
    EXPECT_EQ(writeNotifiers(*session), 1);

    // Exactly what is left of 8 MiB is admitted; one byte more is not. Each admission writes
    // what the pseudo-terminal takes, and the kernel may make room after a write found none,
    // so the queue is topped up until an admission leaves it exactly full. The kernel's room is
    // a few KiB, so a handful of rounds ends it.
    for (int round = 0; session->queuedInputBytes() < app::InputLimits::inputQueue; ++round) {
        ASSERT_LT(round, 100) << "the pseudo-terminal went on taking bytes";
        session->input(std::string(app::InputLimits::inputQueue - session->queuedInputBytes(), 'k'));
        ASSERT_EQ(session->inputError(), std::nullopt);
    }
    EXPECT_EQ(session->pendingByteCount(), app::InputLimits::pendingLimit);
    session->input("k");
    EXPECT_EQ(session->inputError(), sentence(app::InputRefusal::queueFull));
    session->input("k");
    EXPECT_EQ(app_test::eventCount(*session, sentence(app::InputRefusal::queueFull)), 1);
    EXPECT_EQ(session->queuedInputBytes(), app::InputLimits::inputQueue);

    // The notifier keeps waiting without multiplying while the session ticks on.
    ASSERT_TRUE(app_test::waitForTicks(*session, 5));
    EXPECT_EQ(writeNotifiers(*session), 1);
}

TEST(TerminalSession, PasteLimitsAndOnePasteAtATime)
{
    auto session = startSession(ignoresHangUpWithoutReading);
    for (int i = 0; i < 2; ++i)
        session->paste(std::string(app::InputLimits::paste + 1, 'p'));
    EXPECT_EQ(session->inputError(), sentence(app::InputRefusal::pasteTooLarge));
    EXPECT_EQ(app_test::eventCount(*session, sentence(app::InputRefusal::pasteTooLarge)), 1);
    EXPECT_EQ(session->queuedInputBytes(), 0u);

    session->paste(std::string(app::InputLimits::paste, 'p'));
    EXPECT_EQ(session->inputError(), std::nullopt);
    const std::size_t queued = session->queuedInputBytes();
    session->paste("second");
    EXPECT_EQ(session->inputError(), sentence(app::InputRefusal::previousInputQueued));
    EXPECT_EQ(session->queuedInputBytes(), queued);

    // Nor may the terminal be reset while the paste is still going out.
    session->feed("shown before");
    EXPECT_FALSE(session->resetTerminal());
    EXPECT_EQ(session->inputError(), sentence(app::InputRefusal::resetWhileQueued));
    EXPECT_NE(session->copy(true).find("shown before"), std::string::npos);
}

// Raw; prints the hex of every read as "got:<hex>".
const std::string printsWhatItReads =
    "import os, tty\n"
    "tty.setraw(0)\n"
    "print('ready', flush=True)\n"
    "while True:\n"
    "    os.write(1, b'got:' + os.read(0, 4096).hex().encode() + b'\\r\\n')\n";

TEST(TerminalSession, StagedInputWaitsInTheEngineBlockingResetUntilDiscarded)
{
    auto session = startSession(printsWhatItReads);
    session->stageTypedInput("queued");
    EXPECT_EQ(session->queuedInputBytes(), 6u);
    EXPECT_EQ(session->engineOutputBytes(), 6u);
    EXPECT_EQ(session->pendingByteCount(), 0u);
    EXPECT_FALSE(session->resetTerminal());
    EXPECT_EQ(session->inputError(), sentence(app::InputRefusal::resetWhileQueued));

    session->discardEngineInput();
    EXPECT_EQ(session->queuedInputBytes(), 0u);
    EXPECT_TRUE(session->resetTerminal());
    EXPECT_EQ(session->inputError(), std::nullopt);

    // The child hears the next keystroke and never the dropped bytes.
    session->input("z");
    ASSERT_TRUE(
        app_test::waitUntil([&] { return session->copy(true).find("got:7a") != std::string::npos; }, 5s));
    EXPECT_EQ(session->copy(true).find("717565756564"), std::string::npos) << session->copy(true);
}

TEST(TerminalSession, WithoutAChildEngineOutputIsTakenAndDropped)
{
    auto session = newSession();
    session->input("typed before launch");
    EXPECT_EQ(session->queuedInputBytes(), 0u);
    EXPECT_EQ(session->inputError(), std::nullopt);
    EXPECT_TRUE(session->resetTerminal());
}

// The function-key and shifted-arrow modes as an import stages them.
kit::TerminalOptions keyModes(std::int64_t functionKeys, std::int64_t shiftedArrows)
{
    kit::TerminalOptions options;
    options.setValue(kit::TerminalValue::funky_type, functionKeys);
    options.setValue(kit::TerminalValue::sharrow_type, shiftedArrows);
    return options;
}

TEST(TerminalSession, WithoutAChildAKeyAnswersTheBytesItsModesGive)
{
    constexpr int f1 = 101, up = 1;
    const struct {
        kit::TerminalOptions options;
        std::string f1;
        std::string controlUp;
    } cases[] = {
        {keyModes(0, 0), "\x1b[11~", "\x1bOA"},
        {keyModes(6, 1), "\x1bOP", "\x1b[1;5A"},
    };
    for (const auto &[options, f1Bytes, controlUpBytes] : cases) {
        auto session = newSession(options);
        session->feed("\x1b[c"); // a device-attributes reply queued first is not the key's
        EXPECT_EQ(session->specialKeyBytes(f1, Qt::NoModifier), f1Bytes);
        EXPECT_EQ(session->specialKeyBytes(up, Qt::ControlModifier), controlUpBytes);
        EXPECT_EQ(session->specialKeyBytes(0, Qt::NoModifier), ""); // no such key
        EXPECT_EQ(session->queuedInputBytes(), 0u);
    }
}

TEST(TerminalSession, ALaunchedSessionAnswersNoKeyBytesAndSendsNothingForThem)
{
    HeldReader reader;
    auto session = startSession(readsUpToControlCAfterGo, reader.goPath());
    EXPECT_EQ(session->specialKeyBytes(101, Qt::NoModifier), "");
    EXPECT_EQ(session->specialKeyBytes(1, Qt::ControlModifier), "");
    EXPECT_EQ(session->queuedInputBytes(), 0u);
    session->input("\x03");
    EXPECT_EQ(reader.release(), "03");
}

TEST(TerminalSession, ControlCDropsQueuedInputAndIsTheFirstThingWrittenAfterIt)
{
    HeldReader reader;
    auto session = startSession(readsUpToControlCAfterGo, reader.goPath());
    session->input(std::string(3'000'000, 'k'));
    EXPECT_GT(session->queuedInputBytes(), app::InputLimits::pendingLimit);
    session->input("a\x03z"); // not a lone Control-C: ordinary input
    EXPECT_GT(session->queuedInputBytes(), app::InputLimits::pendingLimit);
    session->input("\x03");
    EXPECT_EQ(session->queuedInputBytes(), 0u);
    EXPECT_FALSE(session->waitingForWritable());
    EXPECT_EQ(reader.release(), "03");
}

TEST(TerminalSession, ControlCDuringABracketedPasteEndsThePasteBeforeTheInterrupt)
{
    HeldReader reader;
    auto session = startSession(readsUpToControlCAfterGo, reader.goPath());
    session->feed("\x1b[?2004h");
    session->paste(std::string(2'000'000, 'p'));
    // The engine feeds the paste out from its callbacks, which the tick runs.
    EXPECT_TRUE(app_test::waitUntil([&] { return session->waitingForWritable(); }, 2s));
    EXPECT_EQ(writeNotifiers(*session), 1);
    session->input("\x03");
    // The queues are dropped; at most the closing bracket and the interrupt wait for room.
    EXPECT_EQ(session->engineOutputBytes(), 0u);
    EXPECT_FALSE(session->hasQueuedPaste());
    EXPECT_LE(session->pendingByteCount(), 7u);
    // What the kernel held stays: the opening bracket and some paste bytes, then the end of the
    // paste and the interrupt.
    const std::string hex = reader.release();
    ASSERT_TRUE(hex.starts_with("1b5b3230307e")) << hex.substr(0, 40);
    ASSERT_TRUE(hex.ends_with("1b5b3230317e03"))
        << hex.substr(hex.size() - std::min<std::size_t>(hex.size(), 40));
    const std::string between = hex.substr(12, hex.size() - 12 - 14);
    std::string pasted;
    for (std::size_t i = 0; i < between.size() / 2; ++i)
        pasted += "70";
    EXPECT_EQ(between, pasted);
    EXPECT_LT(between.size() / 2, 65536u);
}

// The back-pressure checks' own readers, which read nothing for a second after their marker:
// a paste and a Control-C with no tick between them.
TEST(TerminalSession, ControlCReachesADelayedReaderAfterAQueuedPaste)
{
    struct Case {
        std::string_view script;
        std::string_view ready;
        bool bracketed;
        std::function<bool(const std::string &text)> holds;
    };
    // "<count>:<last byte>": the flushed kernel queue leaves far less than the reader's 8192.
    const auto plainReport = [](const std::string &text) {
        int count = 0;
        int last = 0;
        const std::size_t at = text.find("CANCEL_RESULT:");
        return at != std::string::npos &&
               std::sscanf(text.c_str() + at, "CANCEL_RESULT:%d:%d", &count, &last) == 2 && count < 8192 &&
               last == 3;
    };
    const auto bracketedReport = [](const std::string &text) {
        return text.find(app::verification::closedBracketReport) != std::string::npos;
    };
    const std::vector<Case> cases{
        {app::verification::inputCancellationScript, "CANCEL_READY", false, plainReport},
        {app::verification::bracketedCancellationScript, "BRACKET_READY", true, bracketedReport},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(std::string(row.ready));
        auto session = newSession();
        session->launch(app_test::launchRequest("/usr/bin/python3", {"-u", "-c", std::string(row.script)}),
                        {});
        ASSERT_TRUE(app_test::waitUntil(
            [&] { return session->copy(true).find(row.ready) != std::string::npos; }, 5s));
        if (row.bracketed) {
            session->feed("\x1b[?2004h");
            ASSERT_TRUE(session->pasteIsBracketed());
        }
        session->paste(std::string(2'097'152, 'P'));
        session->input("\x03");
        // The reader writes its report and exits.
        ASSERT_TRUE(app_test::waitUntil([&] { return !session->hasChildProcess(); }, 8s));
        const std::string text = session->copy(true);
        EXPECT_TRUE(row.holds(text)) << text;
    }
}
