/*
 * The host-key request fixture without the application: the payload's golden bytes and what the
 * session decodes from them, and the fake helper's script run by python3 on a pseudo-terminal
 * and a socket pair standing in for the session: it sends its frame only after one typed byte,
 * once or twice in one write, and prints "HOST_REPLY:<d>" for the one exact reply alone.
 */
#include "app/verification/hostkeys/host_key_fixture.h"

#include "../../pty_reading.h"

#include "kit/channel/ssh_host_key_request.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app::verification::hostFixtureScript;
using app::verification::hostPreviewPayload;

kit::SSHHostKeyRequest decoded(const std::string &payload)
{
    return kit::SSHHostKeyRequest::decode(
        kit::ByteView(reinterpret_cast<const std::uint8_t *>(payload.data()), payload.size()));
}

TEST(HostKeyFixturePayload, LengthsFollowTheCaseAndTheHostsUtf8Bytes)
{
    const struct {
        bool changed;
        std::string host;
        std::size_t length;
    } cases[] = {
        {false, "[2001:db8::1]", 196},
        {true, "[2001:db8::1]", 186},
        {false, std::string(app::verification::hostKeyFixtureHost), 183 + 27},
        {true, std::string(app::verification::hostKeyFixtureHost), 173 + 27},
        // Bytes, not characters: "é" is two.
        {false, "h\xc3\xa9.example", 183 + 11},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hostPreviewPayload(c.changed, c.host).size(), c.length) << c.host << " " << c.changed;
}

TEST(HostKeyFixturePayload, TheBracketedEndpointIsCarriedUnchangedAfterItsHeader)
{
    const std::string payload = hostPreviewPayload(false, "[2001:db8::1]");
    const std::string header("\x02\x01\x00\x00\x00\x07\x00\x00\x00\x16\x00\x00\x00\x0d", 14);
    EXPECT_EQ(payload.substr(0, 14), header);
    EXPECT_EQ(payload.substr(14, 13), "[2001:db8::1]");
}

TEST(HostKeyFixturePayload, BothCasesDecodeAsRequestSevenAndDifferOnlyInTheSecondItem)
{
    const kit::SSHHostKeyRequest unknown = decoded(hostPreviewPayload(false, "[2001:db8::1]"));
    const kit::SSHHostKeyRequest changed = decoded(hostPreviewPayload(true, "[2001:db8::1]"));
    for (const kit::SSHHostKeyRequest *request : {&unknown, &changed}) {
        EXPECT_EQ(request->id, 7u);
        EXPECT_FALSE(request->isJumpHost);
        EXPECT_EQ(request->port, 22);
        EXPECT_EQ(request->host, "[2001:db8::1]");
        EXPECT_EQ(request->algorithm, "ssh-ed25519");
        ASSERT_EQ(request->items.size(), 3u);
    }
    using Kind = kit::SSHDialogItem::Kind;
    EXPECT_FALSE(unknown.isChangedKey());
    EXPECT_TRUE(changed.isChangedKey());
    EXPECT_EQ(unknown.items[1],
              (kit::SSHDialogItem{Kind::paragraph, "This server is not in the trust cache."}));
    EXPECT_EQ(changed.items[1], (kit::SSHDialogItem{Kind::warning, "The stored identity differs."}));
    EXPECT_EQ(unknown.items[0], changed.items[0]);
    EXPECT_EQ(unknown.items[2], changed.items[2]);
    EXPECT_EQ(unknown.items[2], (kit::SSHDialogItem{Kind::display, "SHA256:DISPOSABLE_PREVIEW_FINGERPRINT"}));
}

// The script under python3 with its standard streams on a pseudo-terminal and the channel's
// helper end at TIDEWELL_EVENT_FD, as a session starts it.
class FakeHelper {
public:
    explicit FakeHelper(bool duplicate)
    {
        const std::string payload = hostPreviewPayload(false, "host.example");
        frame_ = app::verification::hostWord(std::uint32_t(payload.size())) + payload;
        const std::string argument =
            QByteArray::fromRawData(payload.data(), qsizetype(payload.size())).toBase64().toStdString();
        const std::string script = hostFixtureScript(duplicate);

        int channel[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
        int slave = -1;
        EXPECT_EQ(::openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        const std::string variable = "TIDEWELL_EVENT_FD=" + std::to_string(channel[1]);
        const char *argv[] = {"/usr/bin/python3", "-u", "-c", script.c_str(), argument.c_str(), nullptr};
        const char *envp[] = {variable.c_str(), nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
            // The helper's end stays open across exec.
            ::fcntl(channel[1], F_SETFD, 0);
            ::execve(argv[0], const_cast<char **>(argv), const_cast<char **>(envp));
            ::_exit(127);
        }
        ::close(slave);
        ::close(channel[1]);
        channel_ = channel[0];
    }

    ~FakeHelper()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        closeChannel();
        ::close(master_);
    }

    const std::string &frame() const { return frame_; }

    std::string terminalUntil(const std::string &text) { return app_test::readUntil(master_, text, 5s); }
    void type(char byte) { EXPECT_EQ(::write(master_, &byte, 1), 1); }

    // One read of the channel once something arrives; nothing when the timeout passes first.
    std::optional<std::string> readChannel(std::chrono::milliseconds timeout = 5s)
    {
        pollfd ready{channel_, POLLIN, 0};
        if (::poll(&ready, 1, int(timeout.count())) != 1)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::read(channel_, buffer, sizeof buffer);
        return n > 0 ? std::optional<std::string>(std::string(buffer, std::size_t(n))) : std::nullopt;
    }

    void send(const std::string &bytes)
    {
        EXPECT_EQ(::write(channel_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    void closeChannel()
    {
        if (channel_ >= 0)
            ::close(channel_);
        channel_ = -1;
    }

    // What it printed to its end, and its exit status.
    std::pair<std::string, int> finish()
    {
        const std::string rest = app_test::readUntil(master_, "\x01never printed", 5s);
        int status = -1;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return {rest, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

private:
    int master_ = -1;
    int channel_ = -1;
    pid_t pid_ = -1;
    std::string frame_;
};

std::string replyFrame(const std::string &payload)
{
    return app::verification::hostWord(std::uint32_t(payload.size())) + payload;
}

TEST(HostKeyFixtureScript, SendsItsFrameOnlyAfterOneTypedByteAndPrintsTheExactReply)
{
    FakeHelper helper(false);
    EXPECT_NE(helper.terminalUntil("TERMINAL_TEXT_ONLY: Store key in cache?\r\n").find("TERMINAL_TEXT_ONLY"),
              std::string::npos);
    EXPECT_EQ(helper.readChannel(200ms), std::nullopt) << "sent before a byte was typed";
    helper.type('P');
    EXPECT_EQ(helper.readChannel(), helper.frame());
    helper.send(replyFrame(std::string("\x02\x02\x00\x00\x00\x07\x01", 7)));
    const auto [printed, status] = helper.finish();
    EXPECT_EQ(printed, "HOST_REPLY:1\r\n");
    EXPECT_EQ(status, 0);
}

TEST(HostKeyFixtureScript, PrintsNothingForAnyOtherReplyOrForEndOfFile)
{
    const struct {
        const char *name;
        std::optional<std::string> reply;
    } cases[] = {
        {"another id", replyFrame(std::string("\x02\x02\x00\x00\x00\x08\x01", 7))},
        {"another type", replyFrame(std::string("\x02\x03\x00\x00\x00\x07\x01", 7))},
        {"six bytes", replyFrame(std::string("\x02\x02\x00\x00\x00\x07", 6))},
        {"eight bytes", replyFrame(std::string("\x02\x02\x00\x00\x00\x07\x01\x00", 8))},
        {"a length word cut short", std::string("\x00\x00", 2)},
        {"end of file", std::nullopt},
    };
    for (const auto &c : cases) {
        FakeHelper helper(false);
        helper.terminalUntil("TERMINAL_TEXT_ONLY");
        helper.type('P');
        ASSERT_TRUE(helper.readChannel()) << c.name;
        if (c.reply)
            helper.send(*c.reply);
        helper.closeChannel();
        const auto [printed, status] = helper.finish();
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_EQ(status, 0) << c.name;
    }
}

TEST(HostKeyFixtureScript, ADuplicateSendsTwoIdenticalFramesInOneWriteAndStillReadsOneReply)
{
    FakeHelper helper(true);
    helper.terminalUntil("TERMINAL_TEXT_ONLY");
    helper.type('P');
    EXPECT_EQ(helper.readChannel(), helper.frame() + helper.frame());
    helper.send(replyFrame(std::string("\x02\x02\x00\x00\x00\x07\x02", 7)) +
                replyFrame(std::string("\x02\x02\x00\x00\x00\x07\x00", 7)));
    const auto [printed, status] = helper.finish();
    EXPECT_EQ(printed, "HOST_REPLY:2\r\n");
    EXPECT_EQ(status, 0);
}

} // namespace
