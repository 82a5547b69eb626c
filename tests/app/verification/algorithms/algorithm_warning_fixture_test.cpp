/*
 * The algorithm-warning fixture without the application: the payload's golden bytes and what
 * the session decodes from them, and the fake helper's script run by python3 on a
 * pseudo-terminal and a socket pair standing in for the session: it sends its frame only after
 * one typed byte, once or twice in one write, drops the channel when told to, and prints
 * "WARNING_REPLY:<d>" for the one exact reply alone.
 */
#include "app/verification/algorithms/algorithm_warning_fixture.h"

#include "../core/python_fake_helper.h"
#include "../decoded_payload.h"

#include "kit/channel/ssh_algorithm_warning.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using app::verification::AlgorithmFixtureFaults;
using app::verification::algorithmWarningPayload;
using app::verification::fixtureWord;

std::uint32_t wordAt(const std::string &bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | std::uint8_t(bytes[offset + i]);
    return value;
}

TEST(AlgorithmWarningPayload, BothFormsHaveTheirExactLengthsHeaderAndItemLengths)
{
    const struct {
        bool cached;
        std::size_t length;
        char flags;
        std::uint32_t secondItem;
    } cases[] = {{false, 252, 0, 65}, {true, 283, 1, 96}};
    for (const auto &c : cases) {
        const std::string payload = algorithmWarningPayload(c.cached);
        ASSERT_EQ(payload.size(), c.length) << c.cached;
        EXPECT_EQ(payload.substr(0, 7), std::string("\x02\x05\x00\x00\x00\x11", 6) + c.flags) << c.cached;
        EXPECT_EQ(wordAt(payload, 7), 3u);
        EXPECT_EQ(wordAt(payload, 12), 79u);
        EXPECT_EQ(wordAt(payload, 96), c.secondItem);
        EXPECT_EQ(wordAt(payload, 100 + c.secondItem + 1), 82u);
        for (const std::size_t kind : {std::size_t(11), std::size_t(95), std::size_t(100 + c.secondItem)})
            EXPECT_EQ(payload[kind], 0) << "item kind at " << kind;
    }
}

TEST(AlgorithmWarningPayload, BothFormsDecodeAsWarningSeventeenOfTheirKindWithThreeParagraphs)
{
    using Kind = kit::SSHAlgorithmWarning::Kind;
    const kit::SSHAlgorithmWarning plain =
        verification_test::decodedPayload<kit::SSHAlgorithmWarning>(algorithmWarningPayload(false));
    const kit::SSHAlgorithmWarning cached =
        verification_test::decodedPayload<kit::SSHAlgorithmWarning>(algorithmWarningPayload(true));
    EXPECT_EQ(plain.kind, Kind::weakAlgorithm);
    EXPECT_EQ(cached.kind, Kind::weakCachedHostKey);
    for (const kit::SSHAlgorithmWarning *warning : {&plain, &cached}) {
        EXPECT_EQ(warning->id, 17u);
        EXPECT_FALSE(warning->isJumpHost);
        ASSERT_EQ(warning->items.size(), 3u);
        for (const kit::SSHDialogItem &item : warning->items)
            EXPECT_EQ(item.kind, kit::SSHDialogItem::Kind::paragraph);
    }
    EXPECT_EQ(plain.items[1].text, "The selected algorithm is below the configured warning threshold.");
    EXPECT_EQ(
        cached.items[1].text,
        "A cached algorithm is below the warning threshold; a stronger uncached alternative is available.");
    EXPECT_EQ(plain.items[0], cached.items[0]);
    EXPECT_EQ(plain.items[2], cached.items[2]);
}

std::string frameOf(const std::string &payload)
{
    return fixtureWord(std::uint32_t(payload.size())) + payload;
}

// The script with the plain payload, as algorithmWarningFixture starts it.
class FakeHelper : public app_test::PythonFakeHelper {
public:
    explicit FakeHelper(AlgorithmFixtureFaults faults = {})
        : PythonFakeHelper(app::verification::algorithmWarningScript(faults),
                           app::verification::base64Argument(algorithmWarningPayload(false)))
    {
    }

    static std::string frame() { return frameOf(algorithmWarningPayload(false)); }

    // Past the ready text, with the key typed and one read of what it sent.
    std::optional<std::string> released()
    {
        terminalUntil("TERMINAL_WARNING_TEXT: Continue?\r\n");
        type('P');
        return readChannel();
    }
};

TEST(AlgorithmWarningScript, SendsItsFrameOnlyAfterOneTypedByteAndPrintsTheExactReply)
{
    const struct {
        char decision;
        const char *printed;
    } cases[] = {{1, "WARNING_REPLY:1\r\n"}, {0, "WARNING_REPLY:0\r\n"}};
    for (const auto &c : cases) {
        FakeHelper helper;
        EXPECT_NE(helper.terminalUntil("TERMINAL_WARNING_TEXT: Continue?\r\n").find("TERMINAL_WARNING_TEXT"),
                  std::string::npos);
        EXPECT_EQ(helper.readChannel(200ms), std::nullopt) << "sent before a byte was typed";
        helper.type('P');
        EXPECT_EQ(helper.readChannel(), FakeHelper::frame());
        helper.send(frameOf(std::string("\x02\x06\x00\x00\x00\x11", 6) + c.decision));
        const auto [printed, status] = helper.finish();
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(status, 0);
    }
}

TEST(AlgorithmWarningScript, PrintsNothingForAnyOtherReplyOrForEndOfFile)
{
    const struct {
        const char *name;
        std::optional<std::string> reply;
    } cases[] = {
        {"another id", frameOf(std::string("\x02\x06\x00\x00\x00\x12\x01", 7))},
        {"a host-key answer", frameOf(std::string("\x02\x02\x00\x00\x00\x11\x01", 7))},
        {"six bytes", frameOf(std::string("\x02\x06\x00\x00\x00\x11", 6))},
        {"eight bytes", frameOf(std::string("\x02\x06\x00\x00\x00\x11\x01\x00", 8))},
        {"a length word cut short", std::string("\x00\x00", 2)},
        {"end of file", std::nullopt},
    };
    for (const auto &c : cases) {
        FakeHelper helper;
        ASSERT_EQ(helper.released(), FakeHelper::frame()) << c.name;
        const auto [printed, status] = helper.answerAndFinish(c.reply);
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_EQ(status, 0) << c.name;
    }
}

TEST(AlgorithmWarningScript, ADuplicateSendsTwoIdenticalFramesInOneWriteAndStillReadsOneReply)
{
    FakeHelper helper({.duplicate = true});
    EXPECT_EQ(helper.released(), FakeHelper::frame() + FakeHelper::frame());
    helper.send(frameOf(std::string("\x02\x06\x00\x00\x00\x11\x01", 7)) +
                frameOf(std::string("\x02\x06\x00\x00\x00\x11\x00", 7)));
    const auto [printed, status] = helper.finish();
    EXPECT_EQ(printed, "WARNING_REPLY:1\r\n");
    EXPECT_EQ(status, 0);
}

TEST(AlgorithmWarningScript, ALostChannelIsClosedRightAfterOneFrameAndTheHelperExitsWithoutAReply)
{
    FakeHelper helper({.channelLoss = true});
    EXPECT_EQ(helper.released(), FakeHelper::frame());
    // End of file at once, not a wait for an answer that would outlast the timeout.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(helper.readChannel(3s), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    const auto [printed, status] = helper.finish();
    EXPECT_EQ(printed, "");
    EXPECT_EQ(status, 0);
}

} // namespace
