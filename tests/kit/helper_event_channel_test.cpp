/*
 * Both ends of the helper event channel on a real socket pair: the application's end reading,
 * ending and answering (with a reply the socket takes only in part), and the helper's end
 * sending requests and reading the answers.
 */
#include "kit/channel/helper_channel_end.h"
#include "kit/channel/helper_channel_sentences.h"
#include "kit/channel/helper_event_channel.h"
#include "kit_test_support.h"
#include "wire_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit_test;
namespace sentences = kit::helper_channel_sentences;

namespace {

using M = HelperMessage;

void writeAll(int fd, const Bytes &bytes)
{
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Everything that is waiting to be read on a non-blocking descriptor.
Bytes drain(int fd)
{
    Bytes out;
    std::uint8_t chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    return out;
}

Bytes eventFrame(const std::string &text) { return framed(hexBytes("01") + textBytes(text)); }

// The application's end on one side of a socket pair, the test's raw descriptor on the other.
struct ApplicationEnd : ::testing::Test {
    SocketPair pair;
    HelperEventChannel channel{pair.release(0), -1};
    int helper = pair.ends[1];
};

} // namespace

TEST(HelperEventChannel, CreationFromThePairMaker)
{
    auto channel = HelperEventChannel::create([](int fds[2]) {
        return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0 &&
                       fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0
                   ? 0
                   : -1;
    });
    EXPECT_GE(channel.parent(), 0);
    EXPECT_GE(channel.child(), 0);
    writeAll(channel.child(), eventFrame("from the child end"));
    EXPECT_EQ(channel.poll(), std::vector<M>{M{M::Event{"from the child end"}}});
    channel.closeChild();
    EXPECT_EQ(channel.child(), -1);
    EXPECT_GE(channel.parent(), 0);

    EXPECT_EQ(profileErrorOf([] { HelperEventChannel::create([](int[2]) { return -1; }); }),
              sentences::cannotCreate);
}

TEST_F(ApplicationEnd, MessagesInOrderAcrossReads)
{
    EXPECT_TRUE(channel.poll().empty()); // nothing arrived yet
    writeAll(helper, eventFrame("one") + framed(hexBytes("03 00")) + framed(hexBytes("04 00 01")) +
                         Bytes{0x00, 0x00});
    EXPECT_EQ(channel.poll(),
              (std::vector<M>{M{M::Event{"one"}}, M{M::SerialReady{}}, M{M::RekeyCapability{1}}}));
    writeAll(helper, hexBytes("00 03 04 02 00"));
    EXPECT_EQ(channel.poll(), std::vector<M>{M{M::RekeyResult{0}}});
}

TEST_F(ApplicationEnd, ReadsAtMost64KiBPerPoll)
{
    const std::string text(999, 'x'); // frames of 1,004 bytes
    Bytes stream;
    for (int i = 0; i < 80; ++i)
        stream = stream + eventFrame(text);
    writeAll(helper, stream);
    EXPECT_EQ(channel.poll().size(), 65536u / 1004u); // the frames whole within 16 reads of 4,096
    EXPECT_EQ(channel.poll().size(), 80u - 65536u / 1004u);
}

TEST_F(ApplicationEnd, EndOfStreamAfterAWholeFrame)
{
    writeAll(helper, eventFrame("bye"));
    close(pair.release(1));
    EXPECT_EQ(channel.poll(), std::vector<M>{M{M::Event{"bye"}}});
    EXPECT_EQ(channel.parent(), -1);
    EXPECT_TRUE(channel.poll().empty());
    EXPECT_EQ(profileErrorOf([&] { channel.respond(RepeatKeyExchange::frame); }), sentences::unavailable);
}

TEST_F(ApplicationEnd, EndOfStreamInsideAFrame)
{
    writeAll(helper, eventFrame("whole") + hexBytes("00 00 00 05 01 61"));
    close(pair.release(1));
    EXPECT_EQ(profileErrorOf([&] { channel.poll(); }), sentences::incompleteFrame);
    EXPECT_EQ(channel.parent(), -1);
    EXPECT_TRUE(channel.poll().empty());
}

TEST_F(ApplicationEnd, RefusedFramesLeaveTheChannelOpen)
{
    writeAll(helper, eventFrame("dropped with the call") + framed(hexBytes("05 00")));
    EXPECT_EQ(profileErrorOf([&] { channel.poll(); }), sentences::invalidHostKey);
    EXPECT_GE(channel.parent(), 0);

    writeAll(helper, word(32769));
    EXPECT_EQ(profileErrorOf([&] { channel.poll(); }), sentences::invalidFrameSize);
    EXPECT_GE(channel.parent(), 0);
}

TEST(HelperEventChannel, ReadErrorClosesTheChannel)
{
    int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC); // read() fails with EISDIR
    ASSERT_GE(directory, 0);
    HelperEventChannel channel(directory, -1);
    EXPECT_EQ(profileErrorOf([&] { channel.poll(); }), sentences::cannotRead);
    EXPECT_EQ(channel.parent(), -1);
}

TEST_F(ApplicationEnd, ReplyTheSocketTakesInPartIsFinishedByLaterPolls)
{
    int small = 1; // the kernel rounds it up to its minimum of a few KiB
    ASSERT_EQ(setsockopt(channel.parent(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    SSHAuthenticationRequest request{7, {}, false, false, false, "", "", {}};
    request.prompts.assign(16, {"Code: ", false});
    std::vector<std::string> answers(16, std::string(2000, 'k'));
    auto reply = request.response(answers);
    ASSERT_GT(reply.size(), 32000u);

    channel.respond(reply);
    ASSERT_TRUE(channel.hasPendingReply()); // the helper is not reading
    EXPECT_EQ(profileErrorOf([&] { channel.respond(RepeatKeyExchange::frame); }), sentences::unavailable);
    EXPECT_TRUE(channel.poll().empty());
    EXPECT_TRUE(channel.hasPendingReply());

    Bytes received;
    for (int round = 0; round < 1000 && channel.hasPendingReply(); ++round) {
        received = received + drain(helper);
        channel.poll();
    }
    received = received + drain(helper);
    EXPECT_FALSE(channel.hasPendingReply());
    EXPECT_EQ(received, Bytes(reply.begin(), reply.end()));
    EXPECT_NO_THROW(channel.respond(RepeatKeyExchange::frame));
}

TEST_F(ApplicationEnd, FailedReplyStaysPendingAndCloseDropsIt)
{
    close(pair.release(1));
    Bytes frame = hexBytes("00 00 00 07 02 02 00 00 00 07 02");
    EXPECT_EQ(profileErrorOf([&] { channel.respond(frame); }), sentences::cannotSend);
    EXPECT_TRUE(channel.hasPendingReply());
    EXPECT_EQ(profileErrorOf([&] { channel.poll(); }), sentences::cannotSend); // flushed before reading
    channel.close();
    EXPECT_FALSE(channel.hasPendingReply());
    EXPECT_EQ(channel.parent(), -1);
    EXPECT_EQ(profileErrorOf([&] { channel.respond(frame); }), sentences::unavailable);
    EXPECT_TRUE(channel.poll().empty());
}

TEST(HelperChannelEnd, RequestsAndAnswersBetweenBothEnds)
{
    SocketPair pair;
    HelperEventChannel application(pair.release(0), -1);
    HelperChannelEnd helper(pair.release(1));

    SSHHostKeyRequest hostKey{1,  false,         "example.test",
                              22, "ssh-ed25519", {{SSHDialogItem::Kind::paragraph, "New key"}}};
    SSHAuthenticationRequest login{2, {}, true, false, true, "", "", {{"Password: ", false}}};
    helper.send(M{M::Event{"Connecting"}});
    helper.send(M{hostKey});
    helper.send(M{login});
    EXPECT_EQ(application.poll(), (std::vector<M>{M{M::Event{"Connecting"}}, M{hostKey}, M{login}}));

    using A = ApplicationMessage;
    application.respond(hostKey.response(SSHHostKeyDecision::trustAndConnect));
    EXPECT_EQ(helper.poll(), (std::vector<A>{A{A::HostKeyDecision{1, SSHHostKeyDecision::trustAndConnect}}}));
    std::vector<std::string> password{"hunter2"};
    application.respond(login.response(password));
    application.poll();
    application.respond(RepeatKeyExchange::frame);
    auto answers = helper.poll();
    ASSERT_EQ(answers.size(), 2u);
    const auto &got = std::get<A::AuthenticationAnswers>(answers[0].value);
    ASSERT_TRUE(got.answers);
    EXPECT_EQ(std::string((*got.answers)[0].begin(), (*got.answers)[0].end()), "hunter2");
    EXPECT_EQ(answers[1], A{A::RepeatKeyExchangeRequest{}});
}

TEST(HelperChannelEnd, QueuesUpToItsBoundWhileTheApplicationDoesNotRead)
{
    SocketPair pair;
    ASSERT_EQ(fcntl(pair.ends[1], F_SETFL, 0), 0); // as the helper inherits it: blocking
    HelperEventChannel application(pair.release(0), -1);
    HelperChannelEnd helper(pair.release(1));
    const M line{M::Event{std::string(32000, 'e')}};

    int sent = 0;
    std::string refusal;
    std::size_t queued = 0;
    while (refusal.empty() && sent < 1000) {
        queued = helper.pendingOutputSize();
        refusal = profileErrorOf([&] { helper.send(line); });
        if (refusal == "(no error)") {
            refusal.clear();
            ++sent;
        }
    }
    EXPECT_EQ(refusal, sentences::bufferLimit);
    // Refused at the ceiling, not before it, and left out whole: the queue is as it was.
    EXPECT_EQ(helper.pendingOutputSize(), queued);
    EXPECT_GT(queued + line.frame().size(), HelperChannelEnd::maximumPendingOutput);
    EXPECT_GE(queued, std::size_t{16} * 1024 * 1024 - 32768);

    std::size_t received = 0;
    for (int round = 0; round < 1000 && received < static_cast<std::size_t>(sent); ++round) {
        helper.flush();
        for (const auto &message : application.poll())
            received += message == line;
    }
    EXPECT_EQ(received, static_cast<std::size_t>(sent));
    EXPECT_FALSE(helper.hasPendingOutput());

    helper.close();
    EXPECT_EQ(profileErrorOf([&] { helper.send(line); }), sentences::unavailable);
}
