/*
 * The host-key request fixture without the application: the payload's golden bytes and what the
 * session decodes from them, and the fake helper's script run by python3 on a pseudo-terminal
 * and a socket pair standing in for the session: it sends its frame only after one typed byte,
 * once or twice in one write, and prints "HOST_REPLY:<d>" for the one exact reply alone.
 */
#include "app/verification/hostkeys/host_key_fixture.h"

#include "../core/python_fake_helper.h"
#include "../decoded_payload.h"

#include "kit/channel/ssh_host_key_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using app::verification::hostFixtureScript;
using app::verification::hostPreviewPayload;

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
    const kit::SSHHostKeyRequest unknown =
        verification_test::decodedPayload<kit::SSHHostKeyRequest>(hostPreviewPayload(false, "[2001:db8::1]"));
    const kit::SSHHostKeyRequest changed =
        verification_test::decodedPayload<kit::SSHHostKeyRequest>(hostPreviewPayload(true, "[2001:db8::1]"));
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

// The script with the payload for "host.example", as hostFixture starts it.
class FakeHelper : public app_test::PythonFakeHelper {
public:
    explicit FakeHelper(bool duplicate)
        : PythonFakeHelper(hostFixtureScript(duplicate), app::verification::base64Argument(payload()))
    {
    }

    static std::string payload() { return hostPreviewPayload(false, "host.example"); }
    std::string frame() const
    {
        return app::verification::fixtureWord(std::uint32_t(payload().size())) + payload();
    }
};

std::string replyFrame(const std::string &payload)
{
    return app::verification::fixtureWord(std::uint32_t(payload.size())) + payload;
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
        const auto [printed, status] = helper.answerAndFinish(c.reply);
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
