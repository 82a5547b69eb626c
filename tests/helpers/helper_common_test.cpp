/*
 * The shared helper library in process: the event-channel client against kit's application end
 * in the same poll loop (rising ids, one request at a time, stray replies, the channel's end as
 * a cancel, a question withdrawn by a connection's end and its late answer taken, an application
 * that reads nothing, frames the channel refuses, lines held by the terminal handed to it), a
 * helper's end on a terminal and a channel read late (an interrupt left standing or escaping its
 * holder too), the environment
 * reading, and the command-line table.
 */
#include "helper/command_line.h"
#include "helper/event_client.h"
#include "helper/helper_environment.h"
#include "helper/helper_exit.h"

#include "kit/base/profile_error.h"
#include "kit/channel/helper_channel_sentences.h"
#include "kit/channel/helper_event_channel.h"

#include "support/poll_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

namespace {

using helper::EventClient;
using helper::EventLoop;

// Both ends in one loop: the application's end answers through `answer`, and keeps every
// message, while `reading`.
struct ChannelPair {
    EventLoop loop;
    std::unique_ptr<kit::HelperEventChannel> app;
    std::unique_ptr<EventClient> client;
    std::vector<kit::SSHAuthenticationRequest> requests;
    std::vector<kit::HelperMessage> received;
    std::function<void(const kit::SSHAuthenticationRequest &)> answer;
    bool reading = true;
    helper::Registration appWatch;

    explicit ChannelPair(helper::NativeFlags native = {})
    {
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        app = std::make_unique<kit::HelperEventChannel>(fds[0], -1);
        client = std::make_unique<EventClient>(loop, fds[1], native);
        appWatch = loop.watch(fds[0], POLLIN, [this](short) {
            if (reading)
                take();
        });
    }

    // One read of what has arrived; the number of messages it held.
    std::size_t take()
    {
        if (app->parent() < 0)
            return 0;
        auto messages = app->poll();
        for (auto &m : messages) {
            received.push_back(m);
            if (auto *r = std::get_if<kit::SSHAuthenticationRequest>(&m.value)) {
                requests.push_back(*r);
                if (answer)
                    answer(*r);
            }
        }
        return messages.size();
    }

    void reply(const kit::SSHAuthenticationRequest &r, std::optional<std::vector<std::string>> answers)
    {
        if (answers)
            app->respond(r.response(std::span<const std::string>(*answers)));
        else
            app->respond(r.response(std::nullopt));
    }
};

kit::SSHAuthenticationRequest onePrompt()
{
    kit::SSHAuthenticationRequest r;
    r.name = "n";
    r.prompts = {{"Password: ", false}};
    return r;
}

std::string text(const common::SecretBytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(HelperEventClient, RequestsCarryRisingIdsAndWaitForTheirReplies)
{
    ChannelPair pair;
    helper::Registration later;
    pair.answer = [&](const kit::SSHAuthenticationRequest &r) {
        // The reply comes later; nothing else may be asked meanwhile.
        later = pair.loop.after(std::chrono::milliseconds(30), [&pair, r] {
            EXPECT_EQ(pair.requests.size(), r.id);
            pair.reply(r, std::vector<std::string>{"answer" + std::to_string(r.id)});
        });
    };
    auto first = pair.client->askAuthentication(onePrompt());
    auto second = pair.client->askAuthentication(onePrompt());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(text((*first)[0]), "answer1");
    EXPECT_EQ(text((*second)[0]), "answer2");
    ASSERT_EQ(pair.requests.size(), 2u);
    EXPECT_EQ(pair.requests[0].id, 1u);
    EXPECT_EQ(pair.requests[1].id, 2u);
}

TEST(HelperEventClient, ARepliesForAnotherIdIsNotTaken)
{
    ChannelPair pair;
    helper::Registration later;
    pair.answer = [&](const kit::SSHAuthenticationRequest &r) {
        kit::SSHAuthenticationRequest stray = r;
        stray.id = r.id + 7;
        pair.reply(stray, std::vector<std::string>{"wrong"});
        later = pair.loop.after(std::chrono::milliseconds(30),
                                [&pair, r] { pair.reply(r, std::vector<std::string>{"right"}); });
    };
    auto answers = pair.client->askAuthentication(onePrompt());
    ASSERT_TRUE(answers);
    EXPECT_EQ(text((*answers)[0]), "right");
}

TEST(HelperEventClient, CancelAndTheChannelsEndBothMeanCancel)
{
    {
        ChannelPair pair;
        pair.answer = [&](const kit::SSHAuthenticationRequest &r) { pair.reply(r, std::nullopt); };
        EXPECT_FALSE(pair.client->askAuthentication(onePrompt()));
    }
    {
        ChannelPair pair;
        pair.answer = [&](const kit::SSHAuthenticationRequest &) { pair.app->close(); };
        EXPECT_FALSE(pair.client->askAuthentication(onePrompt()));
        EXPECT_FALSE(pair.client->hasChannel());
        kit::SSHHostKeyRequest hostKey;
        EXPECT_EQ(pair.client->askHostKey(hostKey), kit::SSHHostKeyDecision::cancel);
    }
    {
        // Gone before the request, unnoticed until its frame fails to go out.
        ChannelPair pair;
        pair.app->close();
        EXPECT_EQ(pair.client->askHostKey(kit::SSHHostKeyRequest{}), kit::SSHHostKeyDecision::cancel);
        EXPECT_FALSE(pair.client->hasChannel());
    }
    {
        EventLoop loop;
        EventClient none(loop, std::nullopt, {});
        EXPECT_FALSE(none.askAuthentication(onePrompt()));
    }
}

// A connection whose end the test sets.
struct EndingConnection : helper::QuestionWithdrawal {
    bool ended = false;
    void throwIfEnded() override
    {
        if (ended)
            throw helper::FatalError("Server closed network connection");
    }
};

// A question left unanswered is followed at the client's end by a wait of up to a second for
// the application to close its side; this one never does. A stop while the question waits ends
// the helper, and its end waits for nothing; a hang-up signal that comes while the end waits for
// the late answer ends that wait at once.
TEST(HelperEventClient, AStopEndsTheHelperWithoutWaitingForALateAnswer)
{
    enum class Stop { whileAsked, duringTheEndsWait };
    for (Stop stop : {Stop::whileAsked, Stop::duringTheEndsWait}) {
        SCOPED_TRACE(stop == Stop::whileAsked ? "stopped while the question waits" : "SIGHUP at the end");
        ChannelPair pair;
        const helper::Registration hangUp = pair.loop.onSignal(SIGHUP, [&pair] { pair.loop.stop(1); });
        EndingConnection connection;
        helper::Registration withdrawal = pair.client->addWithdrawal(connection);
        pair.answer = [&](const kit::SSHAuthenticationRequest &) {
            if (stop == Stop::whileAsked)
                pair.loop.stop(1);
            else
                connection.ended = true;
        };
        if (stop == Stop::whileAsked) {
            EXPECT_THROW(pair.client->askAuthentication(onePrompt()), helper::HelperExit);
        } else {
            EXPECT_THROW(pair.client->askAuthentication(onePrompt()), helper::FatalError);
        }
        withdrawal.reset();
        pair.reading = false; // an application that would close its side only later
        if (stop == Stop::duringTheEndsWait) {
            ASSERT_EQ(kill(getpid(), SIGHUP), 0); // carried to the loop by its pipe, unread yet
        }
        const auto start = std::chrono::steady_clock::now();
        pair.client.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(500))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_TRUE(pair.loop.stopped());
    }
}

// The connection ends as the application answers: the question is withdrawn with the
// connection's failure, and the answer, never read by the wait, is read at the end, so the
// application sees its channel end rather than a read error.
TEST(HelperEventClient, AConnectionsEndWithdrawsTheQuestionAndItsLateAnswerIsTaken)
{
    ChannelPair pair;
    EndingConnection connection;
    helper::Registration withdrawal = pair.client->addWithdrawal(connection);
    pair.answer = [&](const kit::SSHAuthenticationRequest &r) {
        pair.reply(r, std::vector<std::string>{"late"});
        connection.ended = true;
    };
    try {
        pair.client->askAuthentication(onePrompt());
        ADD_FAILURE() << "the question was answered";
    } catch (const helper::FatalError &error) {
        EXPECT_STREQ(error.what(), "Server closed network connection");
    }
    withdrawal.reset();
    // The application reads on until its channel ends, as it does while the helper ends.
    std::string end = "open";
    std::thread application([&] {
        try {
            while (pair.app->parent() >= 0) {
                pollfd p{pair.app->parent(), POLLIN, 0};
                ::poll(&p, 1, 100);
                pair.app->poll();
            }
            end = "closed";
        } catch (const std::exception &error) {
            end = error.what();
        }
    });
    pair.client.reset();
    application.join();
    EXPECT_EQ(end, "closed");
}

// Event lines of 32000 bytes, 600 of them (19 MB) being past the channel's 16 MiB.
constexpr std::size_t kLineSize = 32000;
constexpr std::size_t kLines = 600;

bool isLine(const kit::HelperMessage &m)
{
    auto *event = std::get_if<kit::HelperMessage::Event>(&m.value);
    return event && event->text.size() == kLineSize;
}

std::size_t linesIn(const std::vector<kit::HelperMessage> &received)
{
    return static_cast<std::size_t>(std::count_if(received.begin(), received.end(), isLine));
}

// The count of the line that says how many were dropped, if one came.
std::optional<std::size_t> droppedCount(const std::vector<kit::HelperMessage> &received)
{
    const std::string dropped = " event lines were dropped while the application was not reading them";
    for (const auto &m : received)
        if (auto *event = std::get_if<kit::HelperMessage::Event>(&m.value))
            if (event->text.ends_with(dropped))
                return std::stoul(event->text);
    return std::nullopt;
}

// An application that reads nothing for a while: the client keeps every frame and the channel,
// saying it is backlogged once many wait. Event lines past the ceiling left to them are dropped
// and counted, a reply never; the count follows once the application reads again.
TEST(HelperEventClient, AnApplicationThatReadsNothingKeepsTheChannelAndEveryReply)
{
    helper::NativeFlags native;
    native.rekey = true;
    ChannelPair pair(native);
    pair.reading = false;
    const std::string line(kLineSize, 'e');
    size_t logged = 0;
    for (; !pair.client->backlogged() && logged < 100; logged++)
        pair.client->log(line);
    EXPECT_TRUE(pair.client->backlogged()) << logged << " lines";
    for (; logged < kLines; logged++)
        pair.client->log(line);
    EXPECT_TRUE(pair.client->hasChannel());
    pair.client->sendRekeyResult(0);

    pair.reading = true;
    const helper::Registration guard =
        pair.loop.after(std::chrono::seconds(60), [&pair] { pair.loop.stop(1); });
    ASSERT_NO_THROW(pair.loop.runUntil([&] { return droppedCount(pair.received).has_value(); }));
    const size_t kept = linesIn(pair.received);
    EXPECT_EQ(kept + *droppedCount(pair.received), kLines);
    EXPECT_GE(kept * 32006, std::size_t{15} * 1024 * 1024 - 32006); // up to the ceiling left to lines
    // The reply after every line that went, then the count.
    ASSERT_EQ(pair.received.size(), kept + 2);
    EXPECT_TRUE(std::all_of(pair.received.begin(), pair.received.begin() + kept, isLine));
    EXPECT_EQ(pair.received[kept], kit::HelperMessage{kit::HelperMessage::RekeyResult{0}});
    EXPECT_FALSE(pair.client->backlogged());
    EXPECT_TRUE(pair.client->hasChannel());
}

void logPastTheLineCeiling(ChannelPair &pair)
{
    pair.reading = false;
    const std::string line(kLineSize, 'e');
    for (std::size_t logged = 0; logged < kLines; logged++)
        pair.client->log(line);
}

// The count of dropped lines goes out once the queue has room, whatever emptied it: with no
// turn of the loop, here the helper's own later frames write the queue out while the application
// reads, and at the helper's end its last drain does.
TEST(HelperEventClient, TheDroppedLinesCountGoesOutWhicheverPathEmptiesTheQueue)
{
    {
        SCOPED_TRACE("a later frame's write");
        ChannelPair pair;
        logPastTheLineCeiling(pair);
        // Far more rounds than 16 MiB needs at the smallest socket buffer.
        for (int round = 0; round < 2000 && !droppedCount(pair.received); round++) {
            while (pair.take() > 0) {
            }
            pair.client->sendSerialReady();
        }
        ASSERT_TRUE(droppedCount(pair.received));
        EXPECT_EQ(linesIn(pair.received) + *droppedCount(pair.received), kLines);
    }
    {
        SCOPED_TRACE("the drain at the end");
        ChannelPair pair;
        logPastTheLineCeiling(pair);
        // The application reads in a thread of its own while the helper drains, until the
        // helper's end closes.
        std::thread application([&pair] {
            while (pair.app->parent() >= 0) {
                pollfd p{pair.app->parent(), POLLIN, 0};
                if (::poll(&p, 1, -1) > 0)
                    pair.take();
            }
        });
        pair.client->drain();
        pair.client.reset();
        application.join();
        ASSERT_TRUE(droppedCount(pair.received));
        EXPECT_EQ(linesIn(pair.received) + *droppedCount(pair.received), kLines);
    }
}

// A request the channel refuses never reached the user: it fails in its own words, never as an
// answer, and the channel goes on. Refused for its size, or at the channel's ceiling while the
// application reads nothing: lines up to the ceiling left to them, then small frames until the
// end refuses some. Once the application reads, a later request is answered.
TEST(HelperEventClient, ARequestTheChannelRefusesFailsInItsOwnWordsAndTheChannelGoesOn)
{
    const kit::HelperMessage small{kit::HelperMessage::SerialReady{}};
    struct Case {
        const char *what;
        std::function<void(ChannelPair &)> before;
        std::function<void(EventClient &)> ask;
        const char *question;
        const char *refusal;
    } cases[] = {
        {"too large for a frame", [](ChannelPair &) {},
         [](EventClient &client) {
             kit::SSHAuthenticationRequest request = onePrompt();
             request.instruction = std::string(kit::SSHAuthenticationRequest::maximumTextBytes, 'i');
             client.askAuthentication(request);
         },
         "The authentication prompt", kit::helper_channel_sentences::messageTooLarge},
        {"past the channel's ceiling",
         [&small](ChannelPair &pair) {
             logPastTheLineCeiling(pair);
             // The lines leave less than 1 MiB; these pass it.
             const std::size_t frames = 1024 * 1024 / small.frame().size() + 1;
             for (std::size_t i = 0; i < frames; i++)
                 pair.client->sendSerialReady();
             EXPECT_TRUE(pair.client->hasChannel());
         },
         [](EventClient &client) { client.askHostKey(kit::SSHHostKeyRequest{}); }, "The host-key question",
         kit::helper_channel_sentences::bufferLimit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ChannelPair pair;
        c.before(pair);
        try {
            c.ask(*pair.client);
            ADD_FAILURE() << "the refused request was answered";
        } catch (const helper::FatalError &error) {
            EXPECT_EQ(error.what(),
                      std::string(c.question) + " could not be sent to the application: " + c.refusal);
        }
        EXPECT_TRUE(pair.client->hasChannel());

        pair.reading = true;
        pair.answer = [&pair](const kit::SSHAuthenticationRequest &r) {
            pair.reply(r, std::vector<std::string>{"later"});
        };
        const helper::Registration guard =
            pair.loop.after(std::chrono::seconds(60), [&pair] { pair.loop.stop(1); });
        ASSERT_NO_THROW(pair.loop.runUntil([&] { return !pair.client->backlogged(); }));
        auto answers = pair.client->askAuthentication(onePrompt());
        ASSERT_TRUE(answers);
        EXPECT_EQ(text((*answers)[0]), "later");
        ASSERT_EQ(pair.requests.size(), 1u); // the refused one never reached the application
        EXPECT_TRUE(std::none_of(pair.received.begin(), pair.received.end(), [](const kit::HelperMessage &m) {
            return std::holds_alternative<kit::SSHHostKeyRequest>(m.value);
        }));
    }
}

// The terminal's held lines hold the sources of lines through the client it is handed to, and
// through no other.
TEST(HelperEventClient, LinesAreHeldByTheTerminalHandedToTheClient)
{
    EventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    helper::TerminalOutput terminal(loop, fds[1]);
    EventClient handed(loop, std::nullopt, {}, &terminal);
    EventClient without(loop, std::nullopt, {});
    terminal.deliver(
        std::string(helper::OutputQueue::highWater + 4096, 'r')); // full past what the pipe takes
    for (std::size_t shown = 0; shown <= helper::TerminalOutput::shownAllowance; shown += 1000)
        terminal.show(std::string(1000, 's'));
    ASSERT_TRUE(terminal.linesHeld());
    EXPECT_TRUE(handed.linesHeld());
    EXPECT_FALSE(without.linesHeld());

    char buffer[65536];
    const helper::Registration reader =
        loop.watch(fds[0], POLLIN, [&](short) { (void)!read(fds[0], buffer, sizeof buffer); });
    const helper::Registration guard = loop.after(std::chrono::seconds(60), [&loop] { loop.stop(1); });
    ASSERT_NO_THROW(loop.runUntil([&] { return terminal.empty(); }));
    EXPECT_FALSE(handed.linesHeld());
    close(fds[0]);
    close(fds[1]);
}

// Standard output, the helper's terminal, swapped for a non-blocking pipe of 4 KiB for one scope:
// non-blocking as the terminal's output makes it, and as a terminal shared with another process
// may be before.
struct StandardOutputPipe {
    int reader = -1;
    int saved = -1;

    StandardOutputPipe()
    {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        fcntl(fds[1], F_SETPIPE_SZ, 4096);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        reader = fds[0];
        saved = dup(STDOUT_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
    }
    ~StandardOutputPipe()
    {
        restore();
        if (reader >= 0)
            close(reader);
    }
    // The pipe's one write end goes with it: the reader then comes to the pipe's end.
    void restore()
    {
        if (saved < 0)
            return;
        dup2(saved, STDOUT_FILENO);
        close(std::exchange(saved, -1));
    }
};

// Opened once, by whoever comes first: the conductor letting a reader in, or the test once the
// helper has ended.
struct Gate {
    std::promise<void> promise;
    std::shared_future<void> opened = promise.get_future().share();
    std::once_flag once;
    void open()
    {
        std::call_once(once, [this] { promise.set_value(); });
    }
    void wait() const { opened.wait(); }
    bool isOpen() const { return opened.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
};

// A helper's end with 1 MiB queued for its terminal and 2 MB of event lines for the application,
// each reader let in only once the helper is seen waiting for it, one after the other: at every
// end everything arrives in order, the fatal line last. Each of those waits is a poll without a
// deadline, so a reader is waited for however late it comes (a bound of any length would show
// as the poll's deadline); the terminal read last, once the application has everything, is
// waited for alone in the same way; a hang-up of the terminal gives up the terminal alone, and a
// SIGHUP sent once the end waits ends the wait at once, nothing read yet, with the body's own
// result. A body whose interrupt stands as it ends leaves none for the end's waits, and an
// Interrupted that escaped its holder ends the helper as a failure.
TEST(HelperRunWithEvents, EveryEndWritesWhatIsQueuedHoweverLateItIsRead)
{
    using std::chrono::seconds;
    using trelktest::PollWait;
    enum class End { returns, exits, fails, hungUp, interrupted, interruptEscapes };
    struct Case {
        const char *what;
        End end;
        bool signalled = false; // a SIGHUP once the end waits
        bool terminalLast = false; // the terminal let in once the application has everything
    } cases[] = {
        {"the body returns", End::returns},
        {"the terminal read only after the application", End::returns, false, true},
        {"the body ends with a cancel's HelperExit", End::exits},
        {"the body fails", End::fails},
        {"the terminal hangs up after a little", End::hungUp},
        {"a SIGHUP while the end of a body that returned waits", End::returns, true},
        {"a SIGHUP while the end of a cancel waits", End::exits, true},
        {"a SIGHUP while the end of a failure waits", End::fails, true},
        {"the body returns with its interrupt standing", End::interrupted},
        {"an Interrupted escapes the body", End::interruptEscapes},
    };
    const std::string shown = "the first line\r\n" + std::string(1 << 20, 's');
    constexpr std::size_t kEndLines = 64;
    const pid_t helperTask = gettid(); // runWithEvents runs on this thread
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StandardOutputPipe terminal;
        int channel[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
        fcntl(channel[0], F_SETFL, O_NONBLOCK);
        kit::HelperEventChannel app(channel[0], -1);
        helper::HelperEnvironment env;
        env.eventDescriptor = channel[1];
        const bool failed = c.end == End::fails || c.end == End::interruptEscapes;
        const std::string reason = c.end == End::fails ? "the reason" : helper::Interrupted().what();
        // On a line of its own after what the body left mid-line.
        const std::string fatal = "\r\n" + helper::fatalErrorLine(reason) + "\r\n";
        const std::string everything = shown + (failed ? fatal : "");

        std::promise<void> ended;
        std::shared_future<void> helperEnded = ended.get_future().share();
        // Nothing else ends an end that goes on where it should have ended: the body's own
        // registrations are gone by then.
        std::atomic<bool> guardEnded = false;
        std::thread watchdog([&] {
            if (helperEnded.wait_for(seconds(60)) == std::future_status::timeout) {
                guardEnded = true;
                kill(getpid(), SIGHUP);
            }
        });
        Gate terminalIn, terminalDone, applicationIn, applicationDone;
        std::string out;
        std::thread terminalReader([&] {
            terminalIn.wait();
            char buffer[4096];
            for (ssize_t n; (n = read(terminal.reader, buffer, sizeof buffer)) > 0;) {
                out.append(buffer, static_cast<std::size_t>(n));
                if (c.end == End::hungUp && out.size() >= 64 * 1024) {
                    close(std::exchange(terminal.reader, -1));
                    break;
                }
                if (out.size() >= everything.size())
                    terminalDone.open();
            }
            terminalDone.open();
        });
        std::vector<kit::HelperMessage> received;
        auto hasAll = [&] {
            if (linesIn(received) < kEndLines)
                return false;
            const auto *last = std::get_if<kit::HelperMessage::Event>(&received.back().value);
            return !failed || (last && last->text == reason);
        };
        std::thread application([&] {
            applicationIn.wait();
            try {
                while (app.parent() >= 0) {
                    pollfd p{app.parent(), POLLIN, 0};
                    if (::poll(&p, 1, -1) > 0)
                        for (auto &m : app.poll())
                            received.push_back(std::move(m));
                    if (hasAll())
                        applicationDone.open();
                }
            } catch (const kit::ProfileError &) {
            }
            applicationDone.open();
        });
        // Lets each reader in once the helper's end is seen waiting, and records that wait.
        std::vector<PollWait> waits;
        std::thread conductor([&] {
            Gate &first = c.terminalLast ? applicationIn : terminalIn;
            Gate &firstDone = c.terminalLast ? applicationDone : terminalDone;
            Gate &second = c.terminalLast ? terminalIn : applicationIn;
            waits.push_back(trelktest::awaitPollWait(getpid(), helperTask, std::chrono::seconds(30)));
            if (c.signalled) {
                kill(getpid(), SIGHUP);
                return;
            }
            first.open();
            firstDone.wait();
            if (!second.isOpen())
                waits.push_back(trelktest::awaitPollWait(getpid(), helperTask, std::chrono::seconds(30)));
            second.open();
        });

        std::optional<int> status, exitStatus;
        try {
            status = helper::runWithEvents(
                env, [&](EventLoop &loop, EventClient &events, helper::TerminalOutput &) {
                    helper::writeToTerminal(shown);
                    for (std::size_t i = 0; i < kEndLines; i++)
                        events.log(std::string(kLineSize, 'e'));
                    if (c.end == End::interrupted || c.end == End::interruptEscapes) {
                        const helper::Registration key = loop.interruptOn(SIGUSR1);
                        raise(SIGUSR1);
                        loop.runUntil([&] { return loop.interrupted(); });
                        if (c.end == End::interruptEscapes)
                            loop.runUntil([] { return false; });
                    }
                    if (c.end == End::exits)
                        throw helper::HelperExit{5};
                    if (c.end == End::fails)
                        throw helper::FatalError("the reason");
                    return 0;
                });
        } catch (const helper::HelperExit &exit) {
            exitStatus = exit.status;
        }
        ended.set_value();
        for (Gate *gate : {&terminalIn, &terminalDone, &applicationIn, &applicationDone})
            gate->open();
        terminal.restore();
        conductor.join();
        terminalReader.join();
        application.join();
        watchdog.join();

        EXPECT_FALSE(guardEnded) << "nothing but the guard ended the wait";
        ASSERT_EQ(waits.size(), c.signalled ? 1u : 2u);
        for (PollWait wait : waits)
            EXPECT_EQ(wait, PollWait::untimed) << "a wait of the end";
        switch (c.end) {
        case End::returns:
        case End::interrupted:
        case End::hungUp: EXPECT_EQ(status, 0); break;
        case End::exits: EXPECT_EQ(exitStatus, 5); break;
        case End::fails:
        case End::interruptEscapes: EXPECT_EQ(status, 1); break;
        }
        if (c.end == End::hungUp || c.signalled) {
            EXPECT_TRUE(everything.starts_with(out)) << out.size() << " bytes, not what was queued";
            EXPECT_LT(out.size(), everything.size());
        } else {
            EXPECT_TRUE(out == everything) << out.size() << " bytes of " << everything.size();
        }
        if (c.signalled) {
            EXPECT_FALSE(out.empty()) << "the terminal was given nothing";
            EXPECT_LT(linesIn(received), kEndLines);
            continue;
        }
        EXPECT_EQ(linesIn(received), kEndLines);
        if (failed) {
            ASSERT_FALSE(received.empty());
            const auto *last = std::get_if<kit::HelperMessage::Event>(&received.back().value);
            ASSERT_TRUE(last) << "the last frame is no event line";
            EXPECT_EQ(last->text.substr(0, 80), reason);
        }
    }
}

// Before the loop exists (a command line refused) the fatal line is written straight away, and
// waits for a reader that pauses for seconds too.
TEST(HelperRunWithEvents, AFatalLineBeforeTheLoopWaitsForALateReader)
{
    StandardOutputPipe terminal;
    const std::string sentence(256 * 1024, 'w');
    std::string out;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        char buffer[4096];
        for (ssize_t n; (n = read(terminal.reader, buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
    });
    helper::printFatalError(sentence);
    terminal.restore();
    reader.join();
    EXPECT_TRUE(out == "\r\n" + helper::fatalErrorLine(sentence) + "\r\n") << out.size() << " bytes";
}

TEST(HelperEnvironment, TakesTheVariablesOutAndGuardsTheDescriptor)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    kit::TransportOverrides t;
    t.telnetPassive = true;
    setenv("TIDEWELL_EVENT_FD", std::to_string(fds[1]).c_str(), 1);
    setenv("TIDEWELL_NATIVE_SERIAL", "1", 1);
    setenv("TIDEWELL_NATIVE_AUTH", "yes", 1); // only "1" is on
    setenv("TIDEWELL_TRANSPORT_OPTIONS", t.encodedValue()->c_str(), 1);
    setenv("ZIVADURO", "/tmp/storage-folder", 1);
    auto env = helper::HelperEnvironment::take();
    ASSERT_EQ(env.eventDescriptor, fds[1]);
    EXPECT_EQ(fcntl(fds[1], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_TRUE(env.native.serial);
    EXPECT_FALSE(env.native.authentication);
    EXPECT_EQ(env.transport, t);
    EXPECT_EQ(env.storageFolder, "/tmp/storage-folder");
    for (const char *name : {"TIDEWELL_EVENT_FD", "TIDEWELL_NATIVE_SERIAL", "TIDEWELL_NATIVE_AUTH",
                             "TIDEWELL_TRANSPORT_OPTIONS"})
        EXPECT_EQ(getenv(name), nullptr) << name;
    EXPECT_NE(getenv("ZIVADURO"), nullptr);
    close(fds[0]);
    close(fds[1]);
    unsetenv("ZIVADURO");
}

TEST(HelperEnvironment, NoChannelForANonSocketAndAnUnreadableLineIsFatal)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    setenv("TIDEWELL_EVENT_FD", std::to_string(p[0]).c_str(), 1);
    EXPECT_FALSE(helper::HelperEnvironment::take().eventDescriptor);
    setenv("TIDEWELL_EVENT_FD", "3x", 1);
    EXPECT_FALSE(helper::HelperEnvironment::take().eventDescriptor);
    setenv("TIDEWELL_TRANSPORT_OPTIONS", "1|2|3", 1);
    EXPECT_THROW(helper::HelperEnvironment::take(), helper::FatalError);
    EXPECT_EQ(getenv("TIDEWELL_TRANSPORT_OPTIONS"), nullptr);
    close(p[0]);
    close(p[1]);
}

helper::CommandLine parse(std::vector<const char *> args)
{
    args.insert(args.begin(), "trelk");
    return helper::CommandLine::parse(static_cast<int>(args.size()), args.data());
}

TEST(HelperCommandLine, ReadsTheListsTheApplicationBuilds)
{
    auto ssh =
        parse({"-ssh", "-P", "22", "-6", "-A", "-hostkey", "SHA256:abc", "-L", "127.0.0.1:8080:localhost:80",
               "-t", "-noagent", "-l", "ops", "-i", "/k", "-cert", "/c", "host.example", " ls -l"});
    EXPECT_EQ(ssh.protocol, helper::Protocol::ssh);
    EXPECT_EQ(ssh.port, 22);
    EXPECT_EQ(ssh.family, helper::Family::ipv6);
    EXPECT_EQ(ssh.agentForwarding, true);
    EXPECT_EQ(ssh.hostKeyPins, std::vector<std::string>{"SHA256:abc"});
    ASSERT_EQ(ssh.forwardings.size(), 1u);
    EXPECT_EQ(ssh.forwardings[0].first, "-L");
    EXPECT_EQ(ssh.allocatePty, true);
    EXPECT_EQ(ssh.useAgent, false);
    EXPECT_EQ(ssh.user, "ops");
    EXPECT_EQ(ssh.keyFile, "/k");
    EXPECT_EQ(ssh.certificateFile, "/c");
    EXPECT_EQ(ssh.host, "host.example");
    EXPECT_EQ(ssh.remoteCommand, "ls -l");

    auto serial = parse({"-serial", "/dev/ttyS0", "-sercfg", "57600,7,e,2,R"});
    EXPECT_EQ(serial.protocol, helper::Protocol::serial);
    EXPECT_EQ(serial.serialDevice, "/dev/ttyS0");
    EXPECT_EQ(serial.serialConfig, "57600,7,e,2,R");
}

TEST(HelperCommandLine, RefusesWhatTheApplicationNeverBuilds)
{
    const std::vector<std::vector<const char *>> bad{
        {"-telnet", "-P", "23", "-x", "h"}, // unknown switch
        {"-telnet", "-P"}, // missing value
        {"-telnet", "-P", "0", "h"}, // port out of range
        {"-telnet", "-P", "23", "h", "extra"}, // stray argument after the host
        {"-raw", "-P", "23"}, // no host
        {"-serial", "/dev/ttyS0", "host"}, // a host for a serial line
    };
    for (const auto &args : bad)
        EXPECT_THROW(parse(args), helper::FatalError) << args[0] << " " << args.back();
}

} // namespace
