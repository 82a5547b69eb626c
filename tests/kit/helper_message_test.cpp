/*
 * The frames of the helper event channel byte for byte: decoding every message the helper sends
 * (with its limits and the sentence of each refusal), the replies the application builds, the
 * helper side's encoding of each message, and its reading of the application's frames.
 */
#include "kit/channel/application_message.h"
#include "kit/channel/helper_channel_sentences.h"
#include "kit/channel/helper_message.h"
#include "kit_test_support.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace kit_test;
namespace sentences = kit::helper_channel_sentences;

namespace {

using Item = SSHDialogItem;
using Kind = SSHDialogItem::Kind;

const Bytes hostKeyHead = hexBytes("02 01 00 00 00 01 00 00 00 16");

// The smallest valid host-key request: id 1, port 22, host "h", ssh-ed25519, one paragraph "x".
Bytes minimalHostKey()
{
    return hostKeyHead + wireString("h") + wireString("ssh-ed25519") + hexBytes("00 00 00 01 00") +
           wireString("x");
}

SSHHostKeyRequest minimalHostKeyRequest()
{
    return {1, false, "h", 22, "ssh-ed25519", {{Kind::paragraph, "x"}}};
}

Bytes hostKeyWith(const Bytes &items)
{
    return hostKeyHead + wireString("h") + wireString("ssh-ed25519") + items;
}

Bytes authentication(const char *flags, const Bytes &rest)
{
    return hexBytes("02 03 00 00 00 07") + hexBytes(flags) + wireString("") + wireString("") + rest;
}

Bytes prompts(std::size_t count)
{
    Bytes out = word(count);
    for (std::size_t i = 0; i < count; ++i)
        out = out + hexBytes("00") + wireString("Password: ");
    return out;
}

struct DecodeCase {
    const char *name;
    Bytes payload;
    std::optional<HelperMessage> message; // else the sentence
    const char *sentence = nullptr;
};

void expectDecodes(const std::vector<DecodeCase> &cases)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message) {
            EXPECT_EQ(HelperMessage::decode(c.payload), *c.message);
        } else {
            EXPECT_EQ(profileErrorOf([&] { HelperMessage::decode(c.payload); }), c.sentence);
        }
    }
}

} // namespace

TEST(HelperMessage, SmallMessagesAndEventLines)
{
    using M = HelperMessage;
    expectDecodes({
        {"empty event line", hexBytes("01"), M{M::Event{""}}},
        {"event line", hexBytes("01") + textBytes("Host key accepted\t\x1b[1m"),
         M{M::Event{"Host key accepted\t\x1b[1m"}}}, // the log cleans it, not the decoder
        {"event line of invalid UTF-8", hexBytes("01 C3 28"), {}, sentences::invalidHostKey},
        {"event line with a surrogate", hexBytes("01 ED A0 80"), {}, sentences::invalidHostKey},
        {"rekey capability", hexBytes("04 00 02"), M{M::RekeyCapability{2}}},
        {"rekey result", hexBytes("04 02 01"), M{M::RekeyResult{1}}},
        {"rekey status above 2", hexBytes("04 00 03"), {}, sentences::invalidHostKey},
        {"rekey request from the helper", hexBytes("04 01 00"), {}, sentences::invalidHostKey},
        {"rekey capability too long", hexBytes("04 00 01 00"), {}, sentences::invalidHostKey},
        {"serial ready", hexBytes("03 00"), M{M::SerialReady{}}},
        {"serial ready of 3 bytes", hexBytes("03 00 00"), {}, sentences::invalidHostKey},
        {"break result", hexBytes("03 02 00 00 00 05"), M{M::SerialBreakResult{5}}},
        {"break result high bit", hexBytes("03 02 80 00 00 01"), M{M::SerialBreakResult{0x80000001}}},
        {"break result cut short", hexBytes("03 02 00 00 05"), {}, sentences::invalidHostKey},
        {"unknown class", hexBytes("05 00"), {}, sentences::invalidHostKey},
        {"class 02 alone", hexBytes("02"), {}, sentences::invalidStructured},
        {"unknown SSH type", hexBytes("02 09 00 00 00 01"), {}, sentences::invalidHostKey},
        {"answers sent back by the helper",
         hexBytes("02 04 00 00 00 07 00 00 00 00 00"),
         {},
         sentences::invalidHostKey},
    });
}

TEST(HelperMessage, HostKeyRequests)
{
    using M = HelperMessage;
    auto jump = minimalHostKey();
    jump[1] = 0x07;
    auto jumpRequest = minimalHostKeyRequest();
    jumpRequest.isJumpHost = true;
    auto withPort = [](const char *port) {
        return hexBytes("02 01 00 00 00 01") + hexBytes(port) + wireString("h") + wireString("ssh-ed25519") +
               hexBytes("00 00 00 01 00") + wireString("x");
    };
    auto withHost = [](const std::string &host, const std::string &algorithm = "ssh-ed25519") {
        return hostKeyHead + wireString(host) + wireString(algorithm) + hexBytes("00 00 00 01 00") +
               wireString("x");
    };
    auto request = [](std::string host, std::string algorithm) {
        auto r = minimalHostKeyRequest();
        r.host = std::move(host);
        r.algorithm = std::move(algorithm);
        return M{r};
    };
    auto idZero = minimalHostKey();
    idZero[5] = 0;

    expectDecodes({
        {"minimal request", minimalHostKey(), M{minimalHostKeyRequest()}},
        {"jump host", jump, M{jumpRequest}},
        {"one byte more", minimalHostKey() + hexBytes("00"), {}, sentences::invalidHostKey},
        {"port 65535", withPort("00 00 FF FF"),
         M{SSHHostKeyRequest{1, false, "h", 65535, "ssh-ed25519", {{Kind::paragraph, "x"}}}}},
        {"port 65536", withPort("00 01 00 00"), {}, sentences::invalidHostKey},
        {"port 0", withPort("00 00 00 00"), {}, sentences::invalidHostKey},
        {"id 0", idZero, {}, sentences::invalidHostKey},
        {"only the fixed part but one byte",
         Bytes(hostKeyHead.begin(), hostKeyHead.end() - 1),
         {},
         sentences::invalidStructured},
        {"host missing", hostKeyHead, {}, sentences::invalidStructured},
        {"empty host", withHost(""), {}, sentences::invalidHostKey},
        {"empty algorithm", withHost("h", ""), {}, sentences::invalidHostKey},
        {"host of 1024 bytes", withHost(std::string(1024, 'h')),
         request(std::string(1024, 'h'), "ssh-ed25519")},
        {"host of 1025 bytes", withHost(std::string(1025, 'h')), {}, sentences::invalidStructured},
        {"algorithm of 128 bytes", withHost("h", std::string(128, 'a')), request("h", std::string(128, 'a'))},
        {"algorithm of 129 bytes", withHost("h", std::string(129, 'a')), {}, sentences::invalidStructured},
        {"host with TAB", withHost("a\tb"), {}, sentences::invalidHostKey},
        {"host with LF", withHost("a\nb"), {}, sentences::invalidHostKey},
        {"host with U+202E", withHost("a\u202Eb"), {}, sentences::invalidHostKey},
        {"algorithm with U+200F", withHost("h", "ssh\u200F"), {}, sentences::invalidHostKey},
        {"host of invalid UTF-8", withHost("\xC3\x28"), {}, sentences::invalidStructured},
        {"host with a non-ASCII letter", withHost("h\u00F6st"), request("h\u00F6st", "ssh-ed25519")},
    });
}

TEST(HelperMessage, DialogItems)
{
    using M = HelperMessage;
    auto request = [](std::vector<Item> items) {
        auto r = minimalHostKeyRequest();
        r.items = std::move(items);
        return M{r};
    };
    Bytes sixtyFour = word(64);
    std::vector<Item> sixtyFourItems;
    for (int i = 0; i < 64; ++i) {
        sixtyFour = sixtyFour + hexBytes("05") + wireString("b");
        sixtyFourItems.push_back({Kind::informationBlob, "b"});
    }
    Bytes allKinds = word(6);
    std::vector<Item> allKindItems;
    for (std::uint8_t k = 0; k <= 5; ++k) {
        allKinds = allKinds + Bytes{k} + wireString("t");
        allKindItems.push_back({static_cast<Kind>(k), "t"});
    }

    expectDecodes({
        {"every kind", hostKeyWith(allKinds), request(allKindItems)},
        {"64 items", hostKeyWith(sixtyFour), request(sixtyFourItems)},
        {"no items", hostKeyWith(word(0)), {}, sentences::invalidStructured},
        {"65 items", hostKeyWith(word(65) + sixtyFour), {}, sentences::invalidStructured},
        {"kind 6", hostKeyWith(word(1) + hexBytes("06") + wireString("x")), {}, sentences::invalidStructured},
        {"kind missing", hostKeyWith(word(1)), {}, sentences::invalidStructured},
        {"text runs past the end",
         hostKeyWith(word(1) + hexBytes("00 00 00 00 05 78")),
         {},
         sentences::invalidStructured},
        {"TAB and LF stay", hostKeyWith(word(1) + hexBytes("01") + wireString("a\tb\nc")),
         request({{Kind::display, "a\tb\nc"}})},
        {"CR, U+202E and U+2067 go", hostKeyWith(word(1) + hexBytes("02") + wireString("a\r\u202Eb\u2067c")),
         request({{Kind::warning, "abc"}})},
        {"a text emptied by cleaning stays", hostKeyWith(word(1) + hexBytes("00") + wireString("\u200F")),
         request({{Kind::paragraph, ""}})},
    });
    EXPECT_TRUE(std::get<SSHHostKeyRequest>(request({{Kind::paragraph, "p"}, {Kind::warning, "w"}}).value)
                    .isChangedKey());
    EXPECT_FALSE(minimalHostKeyRequest().isChangedKey());
}

TEST(HelperMessage, PayloadOverTheFrameLimitIsRefusedByEveryDecoder)
{
    auto big = minimalHostKey();
    big.resize(32769, 0);
    EXPECT_EQ(profileErrorOf([&] { SSHHostKeyRequest::decode(big); }), sentences::invalidStructured);
    big[1] = 0x03;
    EXPECT_EQ(profileErrorOf([&] { SSHAuthenticationRequest::decode(big); }), sentences::invalidStructured);
    big[1] = 0x05;
    EXPECT_EQ(profileErrorOf([&] { SSHAlgorithmWarning::decode(big); }), sentences::invalidStructured);
}

TEST(HelperMessage, AuthenticationRequests)
{
    using M = HelperMessage;
    using Scope = SSHAuthenticationRequest::Scope;
    auto request = [](Scope scope, bool toServer, bool fromServer, bool utf8, std::size_t promptCount) {
        SSHAuthenticationRequest r{7, scope, toServer, fromServer, utf8, "", "", {}};
        r.prompts.assign(promptCount, {"Password: ", false});
        return M{r};
    };
    auto idZero = authentication("00", prompts(0));
    idZero[5] = 0;

    expectDecodes({
        {"no prompts", authentication("00", prompts(0)), request(Scope::destination, false, false, false, 0)},
        {"ignored bits 3 and 4", authentication("18", prompts(0)),
         request(Scope::destination, false, false, false, 0)},
        {"proxy, to and from server", authentication("23", prompts(1)),
         request(Scope::proxy, true, true, false, 1)},
        {"jump host, utf8", authentication("44", prompts(0)),
         request(Scope::jumpHost, false, false, true, 0)},
        {"flags 0x5F", authentication("5F", prompts(0)), request(Scope::jumpHost, true, true, true, 0)},
        {"flags 0x60", authentication("60", prompts(0)), {}, sentences::invalidAuthentication},
        {"id 0", idZero, {}, sentences::invalidAuthentication},
        {"16 prompts", authentication("00", prompts(16)),
         request(Scope::destination, false, false, false, 16)},
        {"17 prompts", authentication("00", prompts(17)), {}, sentences::invalidAuthentication},
        {"echo byte 2",
         authentication("00", word(1) + hexBytes("02") + wireString("p")),
         {},
         sentences::invalidAuthentication},
        {"echo byte missing", authentication("00", word(1)), {}, sentences::invalidStructured},
        {"prompt text cut short",
         authentication("00", word(1) + hexBytes("00 00 00 00 09")),
         {},
         sentences::invalidStructured},
        {"prompt count missing", authentication("00", hexBytes("00 00")), {}, sentences::invalidStructured},
        {"byte left over",
         authentication("00", prompts(0) + hexBytes("00")),
         {},
         sentences::invalidAuthentication},
        {"six bytes", hexBytes("02 03 00 00 00 07"), {}, sentences::invalidStructured},
    });

    auto shown = SSHAuthenticationRequest::decode(hexBytes("02 03 00 00 00 07 00") +
                                                  wireString("Ser\rver\t1") + wireString("Say\u202E it") +
                                                  word(1) + hexBytes("01") + wireString("Code:\n"));
    EXPECT_EQ(shown.name, "Server\t1");
    EXPECT_EQ(shown.instruction, "Say it");
    ASSERT_EQ(shown.prompts.size(), 1u);
    EXPECT_EQ(shown.prompts[0], (SSHAuthenticationRequest::Prompt{"Code:\n", true}));
}

TEST(HelperMessage, AlgorithmWarnings)
{
    using M = HelperMessage;
    using K = SSHAlgorithmWarning::Kind;
    auto warning = [](const char *flags, const Bytes &items = word(1) + hexBytes("00") + wireString("w")) {
        return hexBytes("02 05 00 00 00 09") + hexBytes(flags) + items;
    };
    std::vector<Item> one{{Kind::paragraph, "w"}};
    auto idZero = warning("00");
    idZero[5] = 0;

    expectDecodes({
        {"weak algorithm", warning("00"), M{SSHAlgorithmWarning{9, false, K::weakAlgorithm, one}}},
        {"weak cached host key, jump host", warning("03"),
         M{SSHAlgorithmWarning{9, true, K::weakCachedHostKey, one}}},
        {"flags 4", warning("04"), {}, sentences::invalidStructured},
        {"id 0", idZero, {}, sentences::invalidStructured},
        {"no items", warning("00", word(0)), {}, sentences::invalidStructured},
        {"byte left over", warning("00") + hexBytes("00"), {}, sentences::invalidStructured},
        {"six bytes", hexBytes("02 05 00 00 00 09"), {}, sentences::invalidStructured},
    });
}

TEST(HelperReplies, DecisionFramesAndFixedRequests)
{
    auto request = minimalHostKeyRequest();
    request.id = 7;
    EXPECT_EQ(hexText(request.response(SSHHostKeyDecision::trustAndConnect)),
              "00 00 00 07 02 02 00 00 00 07 02");
    EXPECT_EQ(hexText(request.response(SSHHostKeyDecision::connectOnce)), "00 00 00 07 02 02 00 00 00 07 01");
    EXPECT_EQ(hexText(request.response(SSHHostKeyDecision::cancel)), "00 00 00 07 02 02 00 00 00 07 00");

    SSHAlgorithmWarning warning{0x01020304, false, SSHAlgorithmWarning::Kind::weakAlgorithm, {}};
    EXPECT_EQ(hexText(warning.response(true)), "00 00 00 07 02 06 01 02 03 04 01");
    EXPECT_EQ(hexText(warning.response(false)), "00 00 00 07 02 06 01 02 03 04 00");

    EXPECT_EQ(hexText(RepeatKeyExchange::frame), "00 00 00 02 04 01");
    EXPECT_EQ(hexText(SerialBreakCommand::frame), "00 00 00 02 03 01");
}

TEST(HelperReplies, AuthenticationAnswers)
{
    SSHAuthenticationRequest one{7, {}, false, false, false, "", "", {{"Password: ", false}}};
    EXPECT_EQ(hexText(one.response(std::nullopt)), "00 00 00 0B 02 04 00 00 00 07 00 00 00 00 00");
    std::vector<std::string> empty{""};
    EXPECT_EQ(hexText(one.response(empty)), "00 00 00 0F 02 04 00 00 00 07 01 00 00 00 01 00 00 00 00");
    std::vector<std::string> tab{"p\tw"};
    EXPECT_EQ(hexText(one.response(tab)),
              "00 00 00 12 02 04 00 00 00 07 01 00 00 00 01 00 00 00 03 70 09 77");

    auto sentenceFor = [](const SSHAuthenticationRequest &request, std::vector<std::string> answers) {
        return profileErrorOf([&] { request.response(answers); });
    };
    EXPECT_EQ(sentenceFor(one, {std::string(4096, 'a')}), "(no error)");
    EXPECT_EQ(sentenceFor(one, {"a\xC3"}), sentences::answerNotOneLine); // not UTF-8
    for (const char *bad : {"a\nb", "a\rb", "\n"})
        EXPECT_EQ(sentenceFor(one, {bad}), sentences::answerNotOneLine) << bad;
    EXPECT_EQ(sentenceFor(one, {std::string("a\0b", 3)}), sentences::answerNotOneLine);
    EXPECT_EQ(sentenceFor(one, {std::string(4097, 'a')}), sentences::answerNotOneLine);
    EXPECT_EQ(sentenceFor(one, {"a", "b"}), sentences::answerCountChanged);
    EXPECT_EQ(sentenceFor(one, {}), sentences::answerCountChanged);

    SSHAuthenticationRequest sixteen = one;
    sixteen.prompts.assign(16, {"Code: ", true});
    EXPECT_EQ(sentenceFor(sixteen, std::vector<std::string>(16, std::string(4096, 'a'))),
              sentences::answersTooLarge);
    EXPECT_EQ(sentenceFor(sixteen, std::vector<std::string>(16, std::string(2000, 'a'))), "(no error)");
}

// The helper side writes every message so that the application reads back the same record, and
// the minimal host-key request exactly as the application expects its bytes.
TEST(HelperMessageEncoding, EveryMessageRoundTrips)
{
    using M = HelperMessage;
    std::vector<M> messages{
        M{M::RekeyCapability{1}},
        M{M::RekeyResult{2}},
        M{M::SerialBreakResult{0xDEADBEEF}},
        M{M::Event{"Connected to h\u00F6st"}},
        M{M::Event{""}},
        M{M::SerialReady{}},
        M{minimalHostKeyRequest()},
        M{SSHHostKeyRequest{0xFFFFFFFF,
                            true,
                            "[::1]",
                            2222,
                            "rsa-sha2-512",
                            {{Kind::warning, "changed"}, {Kind::informationBlob, "AAAA\nBBBB"}}}},
        M{SSHAuthenticationRequest{3,
                                   SSHAuthenticationRequest::Scope::proxy,
                                   true,
                                   false,
                                   true,
                                   "Proxy",
                                   "Enter it",
                                   {{"User: ", true}, {"Password: ", false}}}},
        M{SSHAuthenticationRequest{
            4, SSHAuthenticationRequest::Scope::jumpHost, false, true, false, "", "", {}}},
        M{SSHAlgorithmWarning{
            5, true, SSHAlgorithmWarning::Kind::weakCachedHostKey, {{Kind::display, "ssh-dss"}}}},
    };
    for (const auto &message : messages) {
        auto frame = message.frame();
        ASSERT_GE(frame.size(), 5u);
        EXPECT_EQ(readBigEndianWord(frame), frame.size() - 4);
        EXPECT_EQ(HelperMessage::decode(ByteView(frame).subspan(4)), message) << hexText(frame);
    }
    EXPECT_EQ(hexText(M{minimalHostKeyRequest()}.frame()), hexText(framed(minimalHostKey())));
    EXPECT_EQ(hexText(M{M::RekeyCapability{1}}.frame()), "00 00 00 03 04 00 01");
    EXPECT_EQ(hexText(M{M::SerialReady{}}.frame()), "00 00 00 02 03 00");
    EXPECT_EQ(hexText(M{M::Event{"hi"}}.frame()), "00 00 00 03 01 68 69");

    EXPECT_EQ(profileErrorOf([] { M{M::Event{std::string(32767, 'a')}}.frame(); }), "(no error)");
    EXPECT_EQ(profileErrorOf([] { M{M::Event{std::string(32768, 'a')}}.frame(); }),
              sentences::messageTooLarge);
}

TEST(ApplicationMessage, ReadsEveryReplyAndRequest)
{
    using A = ApplicationMessage;
    auto payloadOf = [](const auto &frame) { return Bytes(frame.begin() + 4, frame.end()); };
    auto request = minimalHostKeyRequest();
    request.id = 7;
    EXPECT_EQ(A::decode(payloadOf(request.response(SSHHostKeyDecision::connectOnce))),
              (A{A::HostKeyDecision{7, SSHHostKeyDecision::connectOnce}}));
    SSHAlgorithmWarning warning{8, false, SSHAlgorithmWarning::Kind::weakAlgorithm, {}};
    EXPECT_EQ(A::decode(payloadOf(warning.response(true))), (A{A::AlgorithmWarningDecision{8, true}}));
    EXPECT_EQ(A::decode(payloadOf(RepeatKeyExchange::frame)), (A{A::RepeatKeyExchangeRequest{}}));
    EXPECT_EQ(A::decode(payloadOf(SerialBreakCommand::frame)), (A{A::SerialBreakRequest{}}));

    SSHAuthenticationRequest two{9,     {}, false, false,
                                 false, "", "",    {{"User: ", true}, {"Password: ", false}}};
    std::vector<std::string> answers{"me", "s\u00E9cret\t"};
    auto read = A::decode(payloadOf(two.response(answers)));
    const auto &got = std::get<A::AuthenticationAnswers>(read.value);
    EXPECT_EQ(got.id, 9u);
    ASSERT_TRUE(got.answers);
    ASSERT_EQ(got.answers->size(), 2u);
    EXPECT_EQ(std::string((*got.answers)[1].begin(), (*got.answers)[1].end()), answers[1]);
    EXPECT_EQ(A::decode(payloadOf(two.response(std::nullopt))),
              (A{A::AuthenticationAnswers{9, std::nullopt}}));
}

TEST(ApplicationMessage, RefusesWhatTheApplicationNeverSends)
{
    for (const char *hex : {
             "",
             "02 02 00 00 00 07 03", // decision 3
             "02 02 00 00 00 00 01", // id 0
             "02 02 00 00 00 07 01 00", // byte left over
             "02 06 00 00 00 07 02", // proceed 2
             "02 06 00 00 00 07", // proceed missing
             "02 04 00 00 00 07 00 00 00 00 01", // cancelled with an answer count
             "02 04 00 00 00 07 02 00 00 00 00", // has-answers 2
             "02 04 00 00 00 07 01 00 00 00 11", // 17 answers
             "02 04 00 00 00 07 01 00 00 00 01 00 00 00 03 61 0A 62", // answer with LF
             "02 04 00 00 00 07 01 00 00 00 01 00 00 00 05 61", // answer cut short
             "04 01 00",
             "03 01 00",
             "04 00",
             "05 01",
             "01 68",
         })
        EXPECT_EQ(profileErrorOf([&] { ApplicationMessage::decode(hexBytes(hex)); }), sentences::invalidReply)
            << hex;
    auto longAnswer = hexBytes("02 04 00 00 00 07 01 00 00 00 01") + wireString(std::string(4097, 'a'));
    EXPECT_EQ(profileErrorOf([&] { ApplicationMessage::decode(longAnswer); }), sentences::invalidReply);
}
