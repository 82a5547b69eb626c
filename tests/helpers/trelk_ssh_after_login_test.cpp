/*
 * trelk against the hostile python3 server (fixtures/hostile_ssh_server.py, mode "connection")
 * once the login is done: the server's text reaches the terminal and the event channel only in
 * its safe form wherever it shows (the banner, a channel type refused, a debug message marked for
 * display, the reason of a DISCONNECT, a -L or SOCKS channel refused), a line shown during a
 * shell's session comes after the data before it while the loop serves the server with the
 * terminal unread, and a flood of such lines holds reading (compressed too, the events unread,
 * within the bound of an uncompressed one), a forward the server grants is
 * enabled only on a TCP port it names (else cancelled, and logged once), unknown messages are
 * answered UNIMPLEMENTED with their sequence numbers while the connection goes on, a flood of
 * displayed debug messages is held while the application reads no events and loses nothing,
 * floods of channels trelk refuses and of host-key announcements are logged once and counted (to
 * the session's end, whether it comes mid-run or after), so are repeated re-exchanges, their count
 * told at its time while the server is quiet, and re-exchanges in groups of ever new sizes show a
 * bounded number of sets, an event channel that hangs up
 * leaves trelk asleep, and the smaller cases of what a server says. Also what the user types:
 * kept while the session channel opens (bounded by holding the terminal), a paste in a few
 * packets; and a connection dropped after the command's exit status. Lines the server shows
 * during the login join the same terminal queue with the terminal unread, and the reason the
 * session ended is an event line too.
 */
#include "../shared/hex_text.h"
#include "../shared/hostile_text.h"
#include "support/port_registry.h"
#include "support/tcp_peers.h"
#include "support/test_client.h"
#include "support/trelk_application.h"

#include "ssh/transport/exchange_lines.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

using namespace trelktest;
using test_support::hex;

const char *const kHostile = "hostile_ssh_server.py";

// The server on a port of the registry, logging trelk in and acting as `arguments` say.
struct AfterLogin {
    // `shell`: trelk starts a shell, which the server's acts "shell" and "data" serve; else -N.
    explicit AfterLogin(std::vector<std::string> arguments, std::vector<std::string> options = {},
                        bool shell = false, const HelperProcess::Environment &environment = nativeRequests)
        : server("connection", withPort(std::move(arguments)), kHostile)
    {
        std::vector<std::string> args{"-ssh", "-P",     std::to_string(server.port()),
                                      "-l",   "tester", "-noagent"};
        if (!shell)
            args.push_back("-N");
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("127.0.0.1");
        trelk = std::make_unique<TrelkProcess>(args, environment, true);
        trelk->onMessage = std::ref(app);
    }

    static std::vector<std::string> withPort(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"--port", std::to_string(sshtest::freePort())});
        return arguments;
    }

    // With the acts "pause" twice and --go `go`: serves trelk to the server's first pause, then
    // holds (hold(true)) until the second, and lets the server go on with the hold released.
    // What the server reported at the second pause; empty when it never came to it.
    nlohmann::json heldBetweenPauses(const std::string &go, const std::function<void(bool)> &hold)
    {
        if (!pausedAt(1))
            return {};
        hold(true);
        std::ofstream(go + ".1") << "go\n";
        const bool paused = pausedAt(2);
        const nlohmann::json seen = server.peek();
        hold(false);
        if (!paused)
            return {};
        std::ofstream(go + ".2") << "go\n";
        return seen;
    }

    // Serves trelk until the server came to its pause `n` (or failed); whether it did.
    bool pausedAt(int n)
    {
        trelk->waitUntil(
            [&] {
                const nlohmann::json seen = server.peek();
                return seen.value("pauses", 0) >= n || seen.contains("error");
            },
            120000);
        return server.peek().value("pauses", 0) >= n;
    }

    // The terminal unread, the events served as a busy application does.
    nlohmann::json withTerminalUnread(const std::string &go)
    {
        return heldBetweenPauses(go, [this](bool held) { trelk->readTerminal(!held); });
    }

    // The events unread, as a busy application leaves them, the terminal read.
    nlohmann::json withEventsUnread(const std::string &go)
    {
        return heldBetweenPauses(go, [this](bool held) { trelk->holdEvents(held); });
    }

    // Serves trelk until `done` holds, for as long as trelk works on: a loaded machine may take
    // minutes over a flood, while a trelk stuck asleep uses no processor time for half a minute.
    bool whileWorking(const std::function<bool()> &done)
    {
        for (long ticks = -1;;) {
            if (trelk->waitUntil(done, 30000))
                return true;
            const long now = processorTicks(trelk->pid());
            if (now == ticks)
                return false;
            ticks = now;
        }
    }

    // trelk ends at the server's DISCONNECT, with its reason on the terminal; the server's report.
    nlohmann::json finish()
    {
        EXPECT_TRUE(whileWorking([this] { return trelk->exited(); })) << trelk->output() << events(*trelk);
        EXPECT_EQ(trelk->waitExit(30000), 1) << trelk->output() << events(*trelk);
        nlohmann::json report = server.report(30000);
        EXPECT_TRUE(report.value("finished", false)) << report.dump();
        return report;
    }

    PeerServer server;
    TrelkApplication app;
    std::unique_ptr<TrelkProcess> trelk;
};

// The refusal reason of a channel open that refers to nothing the client asked for.
constexpr int kProhibited = 1;

TEST(TrelkAfterLogin, ServerTextIsShownOnlySafelyWhereverItShows)
{
    for (const auto &c : test_support::hostileTexts()) {
        SCOPED_TRACE(c.what);
        // The banner keeps its lines; the rest is one line each.
        AfterLogin run({"--banner-hex", hex("Banner " + c.text + "\n"), "--acts", "channel-open,debug",
                        "--display", "--text-hex", hex(c.text)});
        nlohmann::json report = run.finish();
        EXPECT_EQ(report.value("channel", 0), 3); // unknown channel type
        const std::string &out = run.trelk->output();
        const std::string log = events(*run.trelk);
        EXPECT_NE(out.find("Banner "), std::string::npos) << out;
        for (const std::string &line : {"Refused a channel of type \"" + c.shown + "\" opened by the server",
                                        "Server debug message: " + c.shown})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_NE(out.find("Server debug message: " + c.shown + "\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find("FATAL ERROR: Server sent disconnect message type 11 (by application): \"" +
                           c.shown + "\""),
                  std::string::npos)
            << out;
        test_support::expectPlainText(out);
        test_support::expectPlainText(log);
    }
}

// The fixture's "data" lines first to first + count - 1, each in its own colour.
std::string dataLines(int first, int count)
{
    std::string text;
    char line[32];
    for (int i = first; i < first + count; i++) {
        std::snprintf(line, sizeof line, "\x1b[1;3%dm%07d\x1b[0m\r\n", i % 8, i);
        text += line;
    }
    return text;
}

// Empty when the terminal's input ends with `expected`; else where it first differs and where
// `mark` is, for a test's message.
std::string endDifference(const std::string &out, const std::string &expected, const std::string &mark)
{
    const std::size_t start = out.size() >= expected.size() ? out.size() - expected.size() : 0;
    std::size_t same = 0;
    while (start + same < out.size() && same < expected.size() && out[start + same] == expected[same])
        same++;
    if (same == expected.size())
        return "";
    const std::size_t at = out.find(mark);
    return "terminal input " + std::to_string(out.size()) + " bytes, expected its last " +
           std::to_string(expected.size()) + ", first difference at byte " + std::to_string(start + same) +
           "; \"" + mark + "\" at byte " + (at == std::string::npos ? "none" : std::to_string(at));
}

// The fatal line after trelk's own shown lines, which end where a line starts, and after received
// data, which may leave the cursor anywhere.
const std::string kDisconnectedLine =
    "FATAL ERROR: Server sent disconnect message type 11 (by application): \"done\"\r\n";
const std::string kDisconnected = "\r\n" + kDisconnectedLine;

// The most trelk may hold resident through a flood of shown lines.
#ifdef __SANITIZE_ADDRESS__
constexpr long kFloodPeakLimitKiB = (32 + 448) * 1024; // the sanitizer's shadow and held-back blocks
#else
constexpr long kFloodPeakLimitKiB = 32 * 1024;
#endif

// The expected terminal or event text of the debug flood's first `count` messages, `size` bytes
// of "y" after each number, each line ending with `end`.
std::string floodLines(int count, const std::string &end, std::size_t size = 1000)
{
    std::string lines;
    char number[16];
    for (int i = 0; i < count; i++) {
        std::snprintf(number, sizeof number, "%06d ", i);
        lines += "Server debug message: flood " + std::string(number) + std::string(size, 'y') + end;
    }
    return lines;
}

TEST(TrelkAfterLogin, ALineShownDuringTheSessionComesAfterTheDataBeforeItAndNeverHoldsTheLoop)
{
    // 300,000 bytes: with what the pseudo-terminal holds, the queue is past its bound when the
    // line joins it.
    constexpr int kLines = 15000;
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    AfterLogin run({"--acts", "shell,pause,data,debug,probes,pause,data", "--data-lines",
                    std::to_string(kLines), "--display", "--text-hex", hex("shown \x1b[1mhere"),
                    "--reason-hex", hex("done"), "--go", go},
                   {}, true);
    // The data, the line and the probes come while the terminal is unread: the probes are
    // answered all the same. Then more data, and the DISCONNECT behind it while it is queued.
    const nlohmann::json unread = run.withTerminalUnread(go);
    ASSERT_FALSE(unread.empty()) << run.server.peek().dump() << events(*run.trelk);
    EXPECT_EQ(unread.value("answered", 0), 5) << unread.dump();
    run.finish();
    const std::string shown = "Server debug message: shown ?[1mhere\r\n";
    const std::string expected = dataLines(0, kLines) + shown + dataLines(kLines, kLines) + kDisconnected;
    EXPECT_EQ(endDifference(run.trelk->output(), expected, shown), "");
    EXPECT_TRUE(hasEvent(*run.trelk, "Server debug message: shown ?[1mhere")) << events(*run.trelk);
}

TEST(TrelkAfterLogin, AFloodOfShownLinesHoldsReadingWhileTheTerminalIsFull)
{
    // Held, trelk peaked at about 16 MiB, having taken some 3.6 MB of messages; unheld, it took
    // the whole 64 MiB flood and peaked at about 78 MiB.
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    AfterLogin run({"--acts", "shell,pause,debug-flood,pause", "--reason-hex", hex("done"), "--go", go}, {},
                   true);
    const nlohmann::json flooded = run.withTerminalUnread(go);
    ASSERT_FALSE(flooded.empty()) << run.server.peek().dump() << events(*run.trelk);
    EXPECT_TRUE(flooded.value("stalled", false)) << flooded.dump();
    run.finish();
    // Every message the server sent arrives, in order and whole, and the end after them.
    const int count = flooded.value("debugs", 0);
    EXPECT_EQ(
        endDifference(run.trelk->output(), floodLines(count, "\r\n") + kDisconnectedLine, "flood 000000"), "")
        << count;
    EXPECT_LT(run.trelk->peakResidentKiB(), kFloodPeakLimitKiB) << flooded.dump();
    std::cout << count << " debug messages (" << flooded.value("sent", 0L) << " bytes) taken, peak resident "
              << run.trelk->peakResidentKiB() << " KiB\n";
}

bool shellStarted(const HelperProcess &trelk) { return hasEvent(trelk, "Started a shell/command"); }

// The session channel is held unconfirmed by the server until told. What is typed meanwhile is
// kept, piece after piece in order, and reaches the shell once the channel opens, ahead of what
// is typed after.
TEST(TrelkAfterLogin, TextTypedBeforeTheSessionChannelOpensIsSentOnceItOpens)
{
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    const std::string ahead = "echo ahead\r", after = "echo after\r";
    // trelk echoes what it reads, so the test sees each piece read, and written to the opening
    // channel, on its own.
    kit::TransportOverrides echoing;
    echoing.localEcho = 0;
    echoing.localEdit = 1;
    AfterLogin run({"--acts", "pause,shell,input", "--input-bytes",
                    std::to_string(ahead.size() + after.size()), "--go", go},
                   {}, true, nativeWith(echoing));
    TrelkProcess &trelk = *run.trelk;
    ASSERT_TRUE(run.pausedAt(1)) << run.server.peek().dump() << events(trelk);
    const struct {
        std::string typed, echoed; // so far
    } pieces[] = {{"echo ah", "echo ah"}, {"ead\r", "echo ahead\r\n"}};
    for (const auto &piece : pieces) {
        trelk.type(piece.typed);
        ASSERT_TRUE(trelk.waitForOutput(piece.echoed, 30000)) << trelk.output() << events(trelk);
    }
    std::ofstream(go + ".1") << "go\n";
    ASSERT_TRUE(trelk.waitUntil([&] { return shellStarted(trelk); }, 30000)) << events(trelk);
    trelk.type(after);
    const nlohmann::json report = run.finish();
    EXPECT_EQ(test_support::unhex(report.value("input", nlohmann::json::object()).value("hex", "")),
              ahead + after)
        << report.dump();
}

// A window resized while the session channel waits for the server's confirmation gives the
// remote terminal its new size: the pty request sent on confirmation carries it.
TEST(TrelkAfterLogin, AWindowResizedWhileTheChannelOpensReachesThePtyRequest)
{
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    // trelk echoes what it reads, so the test sees each byte read. A byte that has left the
    // terminal may still wait before its line discipline, so the terminal's count of unread
    // bytes says nothing of whether trelk took it.
    kit::TransportOverrides echoing;
    echoing.localEcho = 0;
    AfterLogin run({"--acts", "pause,shell", "--go", go}, {}, true, nativeWith(echoing));
    TrelkProcess &trelk = *run.trelk;
    ASSERT_TRUE(run.pausedAt(1)) << run.server.peek().dump() << events(trelk);
    // Once trelk reads its terminal, the session channel is on its way; a byte typed after the
    // resize is read only in a turn that has seen the resize too.
    trelk.type("<");
    ASSERT_TRUE(trelk.waitForOutput("<", 30000)) << trelk.output() << events(trelk);
    trelk.resize(132, 43);
    trelk.type(">");
    ASSERT_TRUE(trelk.waitForOutput("<>", 30000)) << trelk.output() << events(trelk);
    std::ofstream(go + ".1") << "go\n";
    ASSERT_TRUE(trelk.waitUntil([&] { return shellStarted(trelk); }, 30000)) << events(trelk);
    const nlohmann::json report = run.finish();
    EXPECT_EQ(report.value("pty", nlohmann::json()), nlohmann::json::array({132, 43})) << report.dump();
}

// With the act "pause" first: serves trelk to it and to the closing local prompt's answer, after
// which trelk opens the session channel and reads its terminal without the application, and types
// a byte, then up to `limit` more until trelk holds its terminal; how many of those went in, or
// nothing when a step never came.
std::optional<std::size_t> typeAheadUntilHeld(AfterLogin &run, std::size_t limit)
{
    TrelkProcess &trelk = *run.trelk;
    const auto answeredClosingPrompt = [&] {
        return std::any_of(run.app.prompts.begin(), run.app.prompts.end(),
                           [](const kit::SSHAuthenticationRequest &r) { return r.name == "Access granted"; });
    };
    if (!run.pausedAt(1) || !trelk.waitUntil(answeredClosingPrompt, 30000))
        return std::nullopt;
    trelk.type("a");
    if (!trelk.waitUntil([&] { return trelk.unreadInput() == 0; }, 30000))
        return std::nullopt;
    return trelk.typeUntilRefused(limit);
}

// Typed ahead past what trelk keeps for the channel, the terminal is held rather than a byte
// dropped: everything typed reaches the shell once the channel opens, and the end counts none of
// it as unsent.
TEST(TrelkAfterLogin, TypingAheadPastTheBoundHoldsTheTerminalAndLosesNothing)
{
    constexpr std::size_t kTyped = 1 << 20;
    constexpr std::size_t kKept = 256 * 1024 + 4096; // the channel's queue and the read past it
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    AfterLogin run({"--acts", "pause,shell,input", "--input-bytes", std::to_string(kTyped), "--go", go}, {},
                   true);
    TrelkProcess &trelk = *run.trelk;
    const std::optional<std::size_t> typed = typeAheadUntilHeld(run, kTyped - 1);
    ASSERT_TRUE(typed.has_value()) << run.server.peek().dump() << events(trelk);
    ASSERT_LT(*typed, kTyped - 1) << "the terminal was never held";
    // What trelk took: all typed but what its terminal still holds, read back to be typed again.
    const std::size_t held = trelk.takeBackUnreadInput().size();
    EXPECT_LE(1 + *typed - held, kKept) << "typed " << 1 + *typed << ", " << held << " of it in the terminal";
    std::ofstream(go + ".1") << "go\n";
    trelk.type(std::string(kTyped - 1 - *typed + held, 'a'));
    const nlohmann::json report = run.finish();
    EXPECT_EQ(report.value("input", nlohmann::json::object()).value("bytes", 0u), kTyped) << report.dump();
    EXPECT_EQ(events(trelk).find(" typed bytes were not sent"), std::string::npos) << events(trelk);
}

// The number that starts the line of `text` holding `before`, right before it; 0 when no line does.
std::size_t numberBefore(const std::string &text, const std::string &before)
{
    const std::size_t at = text.find(before);
    if (at == std::string::npos)
        return 0;
    std::size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return std::stoul(text.substr(start, at - start));
}

// Typed ahead past the bound while the session channel opens, and the channel then refused or the
// connection ended before it opened: the event log counts the typed bytes that were kept and never
// sent, beside the end's own sentence.
TEST(TrelkAfterLogin, TypedAheadTextThatCanNeverBeSentIsCounted)
{
    constexpr std::size_t kTyped = 1 << 20;
    constexpr std::size_t kQueueBound = 256 * 1024;
    const struct {
        const char *acts;
        std::string sentence;
    } cases[] = {
        {"pause,refuse-direct", "Session channel refused: done"},
        {"pause", "Server sent disconnect message type 11 (by application): \"done\""},
        {"pause,hang-up", "Server closed network connection"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.acts);
        sshtest::TempDir dir;
        const std::string go = dir.file("go");
        AfterLogin run({"--acts", c.acts, "--go", go}, {}, true);
        TrelkProcess &trelk = *run.trelk;
        const std::optional<std::size_t> typed = typeAheadUntilHeld(run, kTyped - 1);
        ASSERT_TRUE(typed.has_value()) << run.server.peek().dump() << events(trelk);
        const std::size_t read = 1 + *typed - trelk.unreadInput();
        std::ofstream(go + ".1") << "go\n";
        EXPECT_EQ(trelk.waitExit(30000), 1) << trelk.output() << events(trelk);
        EXPECT_EQ(eventLines(trelk, c.sentence), 1u) << events(trelk);
        const std::size_t unsent = numberBefore(events(trelk), " typed bytes were not sent");
        EXPECT_GE(unsent, kQueueBound) << events(trelk);
        EXPECT_LE(unsent, read) << events(trelk);
    }
}

// Each read of the terminal goes out as one run: a 16 KiB paste in a few packets, whole.
TEST(TrelkAfterLogin, APasteGoesOutInAFewPackets)
{
    const std::string paste = pastedLines();
    AfterLogin run({"--acts", "shell,input", "--input-bytes", std::to_string(paste.size())}, {}, true);
    TrelkProcess &trelk = *run.trelk;
    ASSERT_TRUE(trelk.waitUntil([&] { return shellStarted(trelk); }, 30000)) << events(trelk);
    trelk.type(paste);
    nlohmann::json input = run.finish().value("input", nlohmann::json::object());
    EXPECT_EQ(test_support::unhex(input.value("hex", "")), paste);
    input.erase("hex");
    EXPECT_LE(input.value("packets", 0), 64) << input.dump();
    // The login's share included.
    EXPECT_LE(input.value("session_bytes", 0), 48 * 1024) << input.dump();
    std::cout << input.value("packets", 0) << " packets for the paste, " << input.value("session_bytes", 0)
              << " bytes for the session\n";
}

// The server reports how the command ended and then shuts the connection without closing the
// channel: the session ends with that report. A connection lost before any is a fatal error.
TEST(TrelkAfterLogin, AConnectionEndedAfterTheExitStatusEndsTheSessionWithIt)
{
    const struct {
        const char *acts;
        int status; // the exit status the server sends
        int ends; // trelk's
        std::string event, fatal;
    } cases[] = {
        {"shell,exit-status,eof,hang-up", 3, 3, "", ""},
        {"shell,exit-status,eof,hang-up", 0, 0, "", ""},
        {"shell,exit-status,hang-up", 3, 3, "", ""},
        {"shell,exit-signal,eof,hang-up", 0, 143, "Remote process ended with signal TERM", ""},
        {"shell,eof,hang-up", 0, 1, "", "FATAL ERROR: Server closed network connection"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.acts) + " " + std::to_string(c.status));
        AfterLogin run({"--acts", c.acts, "--status", std::to_string(c.status)}, {}, true);
        TrelkProcess &trelk = *run.trelk;
        EXPECT_EQ(trelk.waitExit(30000), c.ends) << trelk.output() << events(trelk);
        const nlohmann::json report = run.server.report(30000);
        EXPECT_TRUE(report.value("hung_up", false)) << report.dump();
        const std::string &out = trelk.output();
        const std::size_t at = out.find("FATAL ERROR: ");
        EXPECT_EQ(at == std::string::npos ? "" : out.substr(at, out.find("\r\n", at) - at), c.fatal) << out;
        if (!c.event.empty()) {
            EXPECT_TRUE(hasEvent(trelk, c.event)) << events(trelk);
        }
        if (c.fatal.empty()) {
            EXPECT_TRUE(hasEvent(trelk, "Server closed network connection")) << events(trelk);
        }
    }
}

TEST(TrelkAfterLogin, ACompressedFloodOfShownLinesIsHeldWithinTheUncompressedBound)
{
    // Compressed, a read of 64 KiB holds thousands of these messages: decoded whole before the
    // hold was looked at again, trelk peaked at 70-93 MiB and dropped event lines.
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    kit::TransportOverrides compressed;
    compressed.compression = true;
    AfterLogin run({"--compression", "zlib", "--acts", "pause,debug-flood,pause", "--reason-hex", hex("done"),
                    "--go", go},
                   {}, false, nativeWith(compressed));
    const nlohmann::json flooded = run.withEventsUnread(go);
    ASSERT_FALSE(flooded.empty()) << run.server.peek().dump() << events(*run.trelk);
    EXPECT_TRUE(flooded.value("stalled", false)) << flooded.dump();
    run.finish();
    const int count = flooded.value("debugs", 0);
    EXPECT_TRUE(hasEvent(*run.trelk, "Initialised zlib (RFC1950) decompression")) << events(*run.trelk);
    EXPECT_FALSE(hasEvent(*run.trelk, "event lines were dropped")) << count;
    EXPECT_NE(events(*run.trelk).find(floodLines(count, "\n")), std::string::npos) << count;
    EXPECT_NE(run.trelk->output().find(floodLines(count, "\r\n") + kDisconnectedLine), std::string::npos)
        << count;
    EXPECT_LT(run.trelk->peakResidentKiB(), kFloodPeakLimitKiB) << flooded.dump();
    std::cout << count << " compressed debug messages (" << flooded.value("sent", 0L)
              << " bytes) taken, peak resident " << run.trelk->peakResidentKiB() << " KiB\n";
}

TEST(TrelkAfterLogin, LinesShownDuringTheLoginJoinTheTerminalsQueueWhileItIsUnread)
{
    struct Case {
        const char *what;
        std::vector<std::string> server;
        std::size_t size; // of each message's text after its number
        bool held;
    };
    const Case cases[] = {
        // The login answers the refusal behind the lines, all the while the terminal is unread.
        {"400 messages of 200 bytes, then a refusal",
         {"--login-acts", "pause,debug-flood,refuse-login,pause", "--debug-count", "400", "--debug-size",
          "200"},
         200,
         false},
        {"a flood, held once the queue is full",
         {"--login-acts", "pause,debug-flood,pause,refuse-login"},
         1000,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sshtest::TempDir dir;
        const std::string go = dir.file("go");
        std::vector<std::string> arguments{"--reason-hex", hex("done"), "--go", go};
        arguments.insert(arguments.end(), c.server.begin(), c.server.end());
        AfterLogin run(arguments);
        const nlohmann::json flooded = run.withTerminalUnread(go);
        ASSERT_FALSE(flooded.empty()) << run.server.peek().dump() << events(*run.trelk);
        EXPECT_EQ(flooded.value("stalled", false), c.held) << flooded.dump();
        EXPECT_EQ(run.finish().value("next_method", ""), "password");
        const int count = flooded.value("debugs", 0);
        if (!c.held) {
            EXPECT_EQ(count, 400);
        }
        EXPECT_EQ(endDifference(run.trelk->output(), floodLines(count, "\r\n", c.size) + kDisconnectedLine,
                                "flood 000000"),
                  "")
            << count;
        EXPECT_LT(run.trelk->peakResidentKiB(), kFloodPeakLimitKiB) << flooded.dump();
        std::cout << c.what << ": " << count << " debug messages taken, peak resident "
                  << run.trelk->peakResidentKiB() << " KiB\n";
    }
}

// The sentence that ends the session is one event line and one line of the terminal, a fatal
// error's or not, also where a layer below already logged it: a login whose every step the server
// answers with a partial success until no method is left, a channel confirmed against the
// protocol, the second step of a login cancelled.
TEST(TrelkAfterLogin, TheReasonTheSessionEndedIsOneEventLineAndOneTerminalLine)
{
    const struct {
        const char *what;
        std::vector<std::string> server;
        bool shell;
        std::size_t cancelFrom; // the authentication request cancelled
        std::string sentence, fatal; // the fatal line's start, when it is one
    } cases[] = {
        {"the server's disconnect",
         {"--reason-hex", hex("maintenance window starts now")},
         false,
         SIZE_MAX,
         "Server sent disconnect message type 11 (by application): \"maintenance window starts now\"",
         "\r\nFATAL ERROR: "},
        {"partial successes until no method is left",
         {"--login-acts", "partial-logins"},
         false,
         SIZE_MAX,
         "No more authentication methods to try (the server allows: password)",
         "\r\nFATAL ERROR: "},
        {"a session channel confirmed with maximum packet 0",
         {"--acts", "shell", "--max-packet", "0"},
         true,
         SIZE_MAX,
         "Channel 0: the server broke the channel protocol (message type 91)",
         "\r\nFATAL ERROR: "},
        {"the second step of a login cancelled",
         {"--login-acts", "partial-logins"},
         false,
         1,
         "Authentication cancelled",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AfterLogin run(c.server, {}, c.shell);
        run.app.cancelFrom = c.cancelFrom;
        TrelkProcess &trelk = *run.trelk;
        EXPECT_EQ(trelk.waitExit(30000), 1) << trelk.output() << events(trelk);
        EXPECT_EQ(eventLines(trelk, c.sentence), 1u) << events(trelk);
        EXPECT_EQ(occurrences(trelk.output(), c.sentence), 1u) << trelk.output();
        EXPECT_NE(trelk.output().find(c.fatal + c.sentence + "\r\n"), std::string::npos) << trelk.output();
    }
}

TEST(TrelkAfterLogin, AForwardIsEnabledOnlyOnATcpPortTheServerNames)
{
    const int destination = sshtest::freePort();
    const std::string target = "127.0.0.1:" + std::to_string(destination);
    const int named = sshtest::freePort(), asked = sshtest::freePort();
    struct Case {
        const char *what;
        int asked;
        std::optional<int> granted; // the port the server's success names
        std::string outcome; // what the event line says after "to <target>"
        std::string refusal; // of the forwarded connection, when it is refused
        long cancelled; // the port the refused grant's cancel names
    } cases[] = {
        {"any port, none named", 0, std::nullopt,
         " refused: the server granted it without the port it listens on", "localhost:0", 0},
        {"any port, 0 named", 0, 0, " refused: the server granted it on port 0, which is not a TCP port",
         "localhost:0", 0},
        {"any port, 70000 named", 0, 70000,
         " refused: the server granted it on port 70000, which is not a TCP port", "localhost:70000", 70000},
        {"any port, a TCP port named", 0, named, " enabled", "", 0},
        {"a chosen port", asked, std::nullopt, " enabled", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--acts", "remote-forward", "--dest-port",
                                           std::to_string(destination)};
        if (c.granted)
            arguments.insert(arguments.end(), {"--granted", std::to_string(*c.granted)});
        AfterLogin run(arguments, {"-R", std::to_string(c.asked) + ":" + target});
        nlohmann::json report = run.finish();
        const std::string log = events(*run.trelk);
        const int listened = c.asked ? c.asked : c.refusal.empty() ? *c.granted : 0;
        const std::string line =
            "Remote port forwarding from localhost:" + std::to_string(listened) + " to " + target + c.outcome;
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        if (c.refusal.empty()) {
            EXPECT_EQ(report["open"], "confirmed") << report.dump();
            EXPECT_TRUE(report.value("connected", false)) << report.dump();
            continue;
        }
        EXPECT_EQ(log.find(target + " enabled"), std::string::npos) << log;
        EXPECT_EQ(report["open"], nlohmann::json({{"refused", kProhibited}})) << report.dump();
        // The server is told to stop what it granted, under the port it named (the one asked
        // for when it named none), and said so once; what it forwards all the same is refused,
        // and logged only the first time.
        EXPECT_EQ(report["cancel"],
                  nlohmann::json({{"bind", report["request"]["bind"]}, {"port", c.cancelled}}))
            << report.dump();
        EXPECT_EQ(occurrences(log, line), 1u) << log;
        EXPECT_EQ(occurrences(log, "Remote port forwarding from localhost:0 to " + target + " cancelled"), 1u)
            << log;
        EXPECT_EQ(report["refusals"], nlohmann::json({kProhibited, kProhibited, kProhibited}))
            << report.dump();
        const std::string refused =
            "Refused a forwarded connection for " + c.refusal + ", which was not asked for";
        EXPECT_EQ(occurrences(log, refused), 1u) << refused << "\n" << log;
    }
}

TEST(TrelkAfterLogin, UnknownMessagesAreAnsweredWithTheirSequenceNumbers)
{
    // 60 is an authentication reply during the login, and unknown after it.
    AfterLogin run({"--acts", "unknown", "--types", "200,150,101,60,255,127,79,50,53"});
    nlohmann::json report = run.finish();
    ASSERT_TRUE(report.contains("unknown")) << report.dump() << run.trelk->output();
    EXPECT_EQ(report["unknown"]["named"], report["unknown"]["sent"]) << report.dump();
    EXPECT_EQ(report["unknown"]["sent"].size(), 9u);
}

TEST(TrelkAfterLogin, WhatTheServerSaysIsShownCutAndCleaned)
{
    const int local = sshtest::freePort();
    const std::string forward = "127.0.0.1:" + std::to_string(local) + ":127.0.0.1:9";
    struct Case {
        const char *what;
        std::vector<std::string> arguments, options;
        std::string shown; // on the terminal
        std::string logged; // in the event log
        std::string absent; // in neither
        std::string reached; // what a client of the listener in `options` gets
    } cases[] = {
        {"a disconnect reason over 64 KiB",
         {"--text-size", "70000"},
         {},
         "FATAL ERROR: Server sent disconnect message type 11 (by application): \"" + std::string(1024, 'x') +
             "...\"",
         "",
         "\"\"",
         ""},
        {"a debug message marked for display",
         {"--acts", "debug", "--display", "--text-hex", hex("hello\x1b[2J"), "--reason-hex", hex("done")},
         {},
         "Server debug message: hello?[2J\r\n",
         "Server debug message: hello?[2J",
         "",
         ""},
        {"a debug message not marked",
         {"--acts", "debug", "--text-hex", hex("quiet"), "--reason-hex", hex("done")},
         {},
         "",
         "",
         "quiet",
         ""},
        {"a -L channel refused",
         {"--acts", "refuse-direct", "--text-hex", hex("no \u202Eway"), "--reason-hex", hex("done")},
         {"-L", forward},
         "",
         "Forwarded connection to 127.0.0.1:9 refused by the server: no ?way",
         "",
         ""},
        {"a SOCKS channel refused",
         {"--acts", "refuse-direct", "--text-hex", hex("not \x1b[1mthere"), "--reason-hex", hex("done")},
         {"-D", "127.0.0.1:" + std::to_string(local)},
         "",
         "Forwarded connection to 127.0.0.1:9 refused by the server: not ?[1mthere",
         "",
         "<handshake refused>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AfterLogin run(c.arguments, c.options);
        if (!c.options.empty()) {
            ASSERT_TRUE(run.trelk->waitUntil([&] { return hasEvent(*run.trelk, " enabled"); }, 30000))
                << events(*run.trelk);
            const bool socks = c.options[0] == "-D";
            EXPECT_EQ(sshtest::sendAndReceive(local, "", socks ? sshtest::socks5Connect(9) : nullptr),
                      c.reached);
        }
        nlohmann::json report = run.finish();
        const std::string &out = run.trelk->output();
        const std::string log = events(*run.trelk);
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        if (!c.absent.empty()) {
            EXPECT_EQ(out.find(c.absent), std::string::npos) << out;
            EXPECT_EQ(log.find(c.absent), std::string::npos) << log;
        }
        if (!c.options.empty()) {
            EXPECT_EQ(report.value("direct", ""), "direct-tcpip") << report.dump();
        }
    }
}

size_t eventsEqualTo(const HelperProcess &trelk, const std::string &line)
{
    size_t count = 0;
    for (const auto &message : trelk.messages())
        if (auto *event = std::get_if<kit::HelperMessage::Event>(&message.value))
            count += event->text == line;
    return count;
}

bool hasRekeyResult(const HelperProcess &trelk, std::uint8_t status)
{
    for (const auto &message : trelk.messages())
        if (auto *result = std::get_if<kit::HelperMessage::RekeyResult>(&message.value))
            if (result->status == status)
                return true;
    return false;
}

// The bytes that came from the server on 127.0.0.1:port and wait unread in the client's socket.
size_t unreadFrom(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    char remote[16];
    std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
    size_t unread = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, far, state, queues;
        fields >> slot >> local >> far >> state >> queues;
        if (far == remote)
            unread += std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
    }
    return unread;
}

// trelk asleep with the server's bytes waiting, twice a while apart, so that neither is a
// moment's: it holds reading.
bool holdsTheServer(TrelkProcess &trelk, int port)
{
    auto held = [&] { return asleep(trelk.pid()) && unreadFrom(port) > 0; };
    return held() && !trelk.waitForOutput("\x01never", 100) && held();
}

// How many of `samples` looks, 20 ms apart, found trelk runnable, the terminal read meanwhile.
int awakeSamples(TrelkProcess &trelk, int samples)
{
    int awake = 0;
    for (int i = 0; i < samples; i++) {
        trelk.waitForOutput("\x01never", 20);
        awake += !asleep(trelk.pid());
    }
    return awake;
}

// The application stops reading the event channel for a while, as a busy one does, while the
// server sends debug messages marked for display, each an event line. trelk stops reading the
// server and its listeners and sleeps; the channel stays open, every line comes once the
// application reads again, and the client that waited and a key exchange asked afterwards are
// served.
TEST(TrelkAfterLogin, AnApplicationThatStopsReadingHoldsAServerFloodAndLosesNothing)
{
    constexpr int kFlood = 30000; // far more than the event channel's socket and mark hold
    constexpr int kSamples = 100;
    const std::string line = "Server debug message: flood";
    const int socks = sshtest::freePort();
    AfterLogin run({"--acts", "debugs,rekey", "--count", std::to_string(kFlood), "--text-hex", hex("flood"),
                    "--reason-hex", hex("done")},
                   {"-D", "127.0.0.1:" + std::to_string(socks)});
    TrelkProcess &trelk = *run.trelk;
    ASSERT_TRUE(trelk.waitUntil([&] { return eventsEqualTo(trelk, line) > 0; }, 30000))
        << trelk.output() << events(trelk);
    trelk.holdEvents(true);
    ASSERT_TRUE(trelk.waitUntil([&] { return holdsTheServer(trelk, run.server.port()); }, 30000))
        << unreadFrom(run.server.port()) << " bytes unread";
    int client = sshtest::connectLoopback(socks);
    ASSERT_GE(client, 0);
    ASSERT_TRUE(sshtest::writeAll(client, std::string("\x05\x01\x00", 3)));
    const int awake = awakeSamples(trelk, kSamples);
    EXPECT_LE(awake, kSamples / 10) << "runnable in " << awake << " of " << kSamples << " samples";
    // What the server sent still waits unread, and the new client has no answer.
    EXPECT_GT(unreadFrom(run.server.port()), 0u);
    char byte;
    EXPECT_EQ(recv(client, &byte, 1, MSG_DONTWAIT), -1);

    trelk.holdEvents(false);
    EXPECT_TRUE(trelk.waitUntil([&] { return eventsEqualTo(trelk, line) >= kFlood; }, 60000))
        << eventsEqualTo(trelk, line) << " of " << kFlood;
    EXPECT_EQ(eventsEqualTo(trelk, line), static_cast<size_t>(kFlood));
    EXPECT_GE(trelk.channel().parent(), 0);
    EXPECT_EQ(whileServing(trelk, [&] { return sshtest::readExact(client, 2); }), std::string("\x05\x00", 2));
    close(client);
    trelk.channel().respond(kit::RepeatKeyExchange::frame);
    EXPECT_TRUE(trelk.waitUntil([&] { return hasRekeyResult(trelk, 0); }, 30000)) << events(trelk);
    nlohmann::json report = run.finish();
    EXPECT_EQ(report.value("debugs", 0), kFlood) << report.dump();
    EXPECT_TRUE(report.value("rekeyed", false)) << report.dump();
}

// What the server repeats kFlood times once the session is open, which trelk logs once and counts.
constexpr int kFlood = 20000;
struct FloodRun {
    const char *what;
    std::vector<std::string> acts, options;
    HelperProcess::Environment environment;
    bool goesOn; // the server waits after the flood: the total comes with time
    std::string first, total;
};

// Runs `c` with --go `go`: the first line comes once, then only counts, at most one every five
// seconds, the last with the flood's total. The server's report and the event lines.
std::pair<nlohmann::json, std::string> expectLoggedOnceAndCounted(const FloodRun &c, const std::string &go)
{
    std::vector<std::string> arguments = c.acts;
    arguments.insert(arguments.end(),
                     {"--count", std::to_string(kFlood), "--reason-hex", hex("done"), "--go", go});
    const auto start = std::chrono::steady_clock::now();
    AfterLogin run(arguments, c.options, false, c.environment);
    if (c.goesOn) {
        EXPECT_TRUE(run.whileWorking([&] { return eventsEqualTo(*run.trelk, c.total) > 0; }))
            << events(*run.trelk);
        std::ofstream(go + ".1") << "go\n";
    }
    nlohmann::json report = run.finish();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    const std::string log = events(*run.trelk);
    EXPECT_EQ(eventsEqualTo(*run.trelk, c.first), 1u) << log;
    EXPECT_EQ(eventsEqualTo(*run.trelk, c.total), 1u) << log;
    const auto counts =
        static_cast<long>(occurrences(log, c.total.substr(c.total.find(std::to_string(kFlood)) + 5)));
    EXPECT_LE(counts, 2 + seconds / 5) << seconds << " s\n" << log;
    // Every other line is the login's or the first.
    EXPECT_LE(std::count(log.begin(), log.end(), '\n') - counts, 56) << log;
    return {report, log};
}

// The server opens channels again and again that trelk refuses: of a type nothing takes, for a
// remote forward nobody asked for, for one whose destination cannot be reached, for an agent out
// of reach. Every open is answered; the first refusal of each kind is logged as it stands, then
// only counts, the last with the flood's total: as the session ends, or with time while it goes on.
TEST(TrelkAfterLogin, RefusalsOfWhatTheServerOpensAreLoggedOnceAndCounted)
{
    const int asked = sshtest::freePort();
    // No route leads there: each connect fails at once, sending nothing.
    const std::string destination = "255.255.255.255:9";
    sshtest::TempDir dir;
    HelperProcess::Environment noAgent = nativeRequests;
    noAgent["SSH_AUTH_SOCK"] = dir.file("no-agent.sock");
    const std::string unknownFirst = "Refused a channel of type \"flood\" opened by the server";
    const std::string unknownTotal =
        "Refused 20000 channels in all of unsupported types opened by the server";
    const std::string agentFirst =
        "Agent forwarding: cannot reach the local agent: No such file or directory";
    const std::string agentTotal =
        "Agent forwarding: 20000 channels in all were refused, the local agent out of reach";
    const FloodRun cases[] = {
        {"a type nothing takes, the session ending",
         {"--acts", "flood", "--text-hex", hex("flood")},
         {},
         nativeRequests,
         false,
         unknownFirst,
         unknownTotal},
        {"a type nothing takes, the session going on",
         {"--acts", "flood,pause", "--text-hex", hex("flood")},
         {},
         nativeRequests,
         true,
         unknownFirst,
         unknownTotal},
        {"a remote forward not asked for",
         {"--acts", "grant,flood", "--text-hex", hex("forwarded-tcpip"), "--forwarded", "4321"},
         {"-R", std::to_string(asked) + ":" + destination},
         nativeRequests,
         false,
         "Refused a forwarded connection for localhost:4321, which was not asked for",
         "Refused 20000 forwarded connections in all that were not asked for"},
        {"a remote forward whose destination has no route",
         {"--acts", "grant,flood,pause", "--text-hex", hex("forwarded-tcpip")},
         {"-R", std::to_string(asked) + ":" + destination},
         nativeRequests,
         true,
         "Forwarded connection to " + destination + " failed: Network is unreachable",
         "Remote port forwarding from localhost:" + std::to_string(asked) + " to " + destination +
             ": 20000 forwarded connections in all failed"},
        {"an agent out of reach, the session going on",
         {"--acts", "flood,pause", "--text-hex", hex("auth-agent@openssh.com")},
         {"-A"},
         noAgent,
         true,
         agentFirst,
         agentTotal},
        {"an agent out of reach, the session ending",
         {"--acts", "flood", "--text-hex", hex("auth-agent@openssh.com")},
         {"-A"},
         noAgent,
         false,
         agentFirst,
         agentTotal},
    };
    for (const FloodRun &c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json report =
            expectLoggedOnceAndCounted(c, dir.file(std::string("go-") + c.what)).first;
        EXPECT_EQ(report.value("refused", 0), kFlood) << report.dump();
    }
}

// The server announces its host keys again and again once the session is open: the first
// announcement is logged as it stands, then only counted, so the login's lines stay in the log.
TEST(TrelkAfterLogin, HostKeyAnnouncementsAreLoggedOnceAndCounted)
{
    sshtest::TempDir dir;
    for (bool goesOn : {false, true}) {
        const FloodRun c{goesOn ? "the session going on" : "the session ending",
                         {"--acts", goesOn ? "host-keys,pause" : "host-keys"},
                         {},
                         nativeRequests,
                         goesOn,
                         "Server offered 1 host key (not used)",
                         "The server offered its host keys 20000 times in all (not used)"};
        SCOPED_TRACE(c.what);
        const auto [report, log] = expectLoggedOnceAndCounted(c, dir.file(std::string("go-") + c.what));
        EXPECT_EQ(report.value("announced", 0), kFlood) << report.dump();
        EXPECT_NE(log.find("Authenticated with none"), std::string::npos) << log;
    }
}

// The server re-keys three times at once, then waits: the count of the exchanges whose lines
// were left out comes when it falls due, trelk waking for it alone, while the session goes on.
TEST(TrelkAfterLogin, ReExchangesRepeatedBeforeAQuietAreCountedWhenTheCountFallsDue)
{
    sshtest::TempDir dir;
    const std::string go = dir.file("go");
    const std::string total = "3 key re-exchanges in all, lines repeating earlier ones left out";
    AfterLogin run({"--acts", "rekeys,pause", "--count", "3", "--reason-hex", hex("done"), "--go", go});
    ASSERT_TRUE(run.pausedAt(1)) << run.server.peek().dump() << events(*run.trelk);
    EXPECT_TRUE(run.whileWorking([&] { return eventsEqualTo(*run.trelk, total) > 0; })) << events(*run.trelk);
    std::ofstream(go + ".1") << "go\n";
    run.finish();
    EXPECT_EQ(eventsEqualTo(*run.trelk, total), 1u) << events(*run.trelk);
    EXPECT_EQ(eventsEqualTo(*run.trelk, "Key re-exchange complete"), 1u) << events(*run.trelk);
}

// The server re-keys 20 times in a row by group exchanges, each in a group one bit larger than
// the one before: the sets kept are logged whole, each once, and the rest only counted, the count
// saying how many were of sets not shown.
TEST(TrelkAfterLogin, ReExchangesInGroupsOfEverNewSizesLogTheKeptSetsAndCountTheRest)
{
    constexpr size_t kExchanges = 20, kShown = ssh::ExchangeLines::keptExchanges;
    AfterLogin run({"--acts", "rekeys", "--count", std::to_string(kExchanges), "--rekey-group-bits", "2048"});
    nlohmann::json report = run.finish();
    EXPECT_EQ(report.value("rekeys", 0), kExchanges) << report.dump();
    const HelperProcess &trelk = *run.trelk;
    for (size_t i = 0; i < kExchanges; i++) {
        const std::string group = "Doing Diffie-Hellman group exchange with a " + std::to_string(2048 + i) +
                                  "-bit server-supplied group and hash SHA-256";
        EXPECT_EQ(eventLines(trelk, group), i < kShown ? 1u : 0u) << group << "\n" << events(trelk);
    }
    EXPECT_EQ(eventLines(trelk, "Server initiated key re-exchange"), kShown) << events(trelk);
    EXPECT_EQ(eventLines(trelk, "Key re-exchange complete"), kShown) << events(trelk);
    const std::string total = std::to_string(kExchanges) +
                              " key re-exchanges in all, lines repeating earlier ones left out; " +
                              std::to_string(kExchanges - kShown) + " of them of sets not shown, past " +
                              std::to_string(kShown) + " different ones";
    EXPECT_EQ(eventLines(trelk, total), 1u) << events(trelk);
}

// The application asks for a key exchange while it reads no events, so that the server's
// displayed messages and the channel opens behind them wait unread: the exchange waits until
// trelk has read them and refused the opens, so the refusals are not held in the exchange's queue
// behind the server's reply. The session goes on, every open is answered and the exchange
// completes.
TEST(TrelkAfterLogin, AKeyExchangeAskedWhileTheEventsAreUnreadWaitsForTheServerToPause)
{
    constexpr int kFlood = 60000; // refusals far beyond what the exchange's queue holds
    AfterLogin run({"--acts", "debugs,flood,rekey", "--count", std::to_string(kFlood), "--text-hex",
                    hex("flood"), "--reason-hex", hex("done")});
    TrelkProcess &trelk = *run.trelk;
    ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, "flood"); }, 30000))
        << trelk.output() << events(trelk);
    trelk.holdEvents(true);
    ASSERT_TRUE(trelk.waitUntil([&] { return holdsTheServer(trelk, run.server.port()); }, 30000))
        << unreadFrom(run.server.port()) << " bytes unread";
    trelk.channel().respond(kit::RepeatKeyExchange::frame);
    trelk.waitForOutput("\x01never", 500); // the request taken while held
    trelk.holdEvents(false);
    EXPECT_TRUE(trelk.waitUntil([&] { return hasRekeyResult(trelk, 0) || trelk.exited(); }, 120000))
        << events(trelk);
    EXPECT_TRUE(hasRekeyResult(trelk, 0)) << trelk.output();
    nlohmann::json report = run.finish();
    EXPECT_EQ(report.value("refused", 0), kFlood) << report.dump();
    EXPECT_TRUE(report.value("rekeyed", false)) << report.dump();
}

// The application's end of the event channel hangs up under a running session: trelk leaves it
// out of its poll and sleeps, and still ends when told.
TEST(TrelkAfterLogin, AnEventChannelThatHangsUpLeavesTrelkAsleep)
{
    constexpr int kSamples = 100;
    struct Case {
        const char *what;
        std::function<void(kit::HelperEventChannel &)> hangUp;
    } cases[] = {
        {"shut both ways", [](kit::HelperEventChannel &channel) { shutdown(channel.parent(), SHUT_RDWR); }},
        {"shut for writing", [](kit::HelperEventChannel &channel) { shutdown(channel.parent(), SHUT_WR); }},
        {"closed", [](kit::HelperEventChannel &channel) { channel.close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PeerServer server("logged-in", {}, kHostile);
        TrelkApplication app;
        TrelkProcess trelk(
            {"-ssh", "-P", std::to_string(server.port()), "-l", "tester", "-noagent", "-N", "127.0.0.1"},
            nativeRequests, true);
        trelk.onMessage = std::ref(app);
        ASSERT_TRUE(trelk.waitUntil([&] { return hasEvent(trelk, "Access granted"); }, 30000))
            << trelk.output() << events(trelk);
        c.hangUp(trelk.channel());
        const int awake = awakeSamples(trelk, kSamples);
        EXPECT_LE(awake, kSamples / 10) << "runnable in " << awake << " of " << kSamples << " samples";
        trelk.hangUp();
        EXPECT_TRUE(trelk.waitExit(10000).has_value());
    }
}

} // namespace
