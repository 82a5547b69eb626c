/*
 * The authentication request fixture without the application: the payload's bytes for each
 * case and what the session's decoder makes of them, the answers digest against a known value,
 * and the fake helper's script run by python3 on a pseudo-terminal and a socket pair standing in
 * for the session: its ready line and title, its frame only after one typed byte, and its report
 * of a continued, cancelled or zero-prompt reply, nothing for any other reply.
 */
#include "app/verification/forwarding/authentication_fixture.h"

#include "../core/python_fake_helper.h"
#include "../decoded_payload.h"

#include "kit/base/profile_error.h"
#include "kit/channel/ssh_authentication_request.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app::verification::authenticationPayload;
using app::verification::authenticationValuesDigest;
using app::verification::fixtureWord;

const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::array<std::string, 2> typedAnswers{"wrdsntj-sdwgxgz", "throwaway-mystery"};

TEST(AuthenticationFixturePayload, BytesFollowTheOriginAndThePromptCount)
{
    const struct {
        bool server;
        bool zero;
        std::size_t length;
        char flags;
        char count;
    } cases[] = {
        {true, false, 130, 0x07, 2},
        {false, false, 130, 0x00, 2},
        {true, true, 98, 0x07, 0},
        {false, true, 98, 0x00, 0},
    };
    for (const auto &c : cases) {
        const std::string payload = authenticationPayload(c.server, c.zero);
        const std::string where = std::string(c.server ? "server" : "local") + (c.zero ? " zero" : " two");
        ASSERT_EQ(payload.size(), c.length) << where;
        EXPECT_EQ(payload.substr(0, 6), std::string("\x02\x03\x00\x00\x00\x07", 6)) << where;
        EXPECT_EQ(payload[6], c.flags) << where;
        EXPECT_EQ(payload.substr(7, 4), fixtureWord(33)) << where;
        EXPECT_EQ(payload.substr(11, 33), "Disposable authentication preview") << where;
        EXPECT_EQ(payload.substr(44, 4), fixtureWord(46)) << where;
        EXPECT_EQ(payload.substr(48, 46), "No credentials are sent to an external server.") << where;
        EXPECT_EQ(payload.substr(94, 4), std::string("\x00\x00\x00", 3) + c.count) << where;
        if (c.zero)
            continue;
        EXPECT_EQ(payload.substr(98, 12), std::string("\x01\x00\x00\x00\x07", 5) + "Account") << where;
        EXPECT_EQ(payload.substr(110, 20), std::string("\x00\x00\x00\x00\x0f", 5) + "Secret response")
            << where;
    }
}

TEST(AuthenticationFixturePayload, TheDecoderReadsRequestSevenWithItsOriginAndPrompts)
{
    using Prompt = kit::SSHAuthenticationRequest::Prompt;
    const std::vector<Prompt> prompts{{"Account", true}, {"Secret response", false}};
    for (const bool server : {true, false})
        for (const bool zero : {false, true}) {
            const kit::SSHAuthenticationRequest request =
                verification_test::decodedPayload<kit::SSHAuthenticationRequest>(
                    authenticationPayload(server, zero));
            EXPECT_EQ(request.id, 7u);
            EXPECT_EQ(request.scope, kit::SSHAuthenticationRequest::Scope::destination);
            EXPECT_EQ(request.toServer, server);
            EXPECT_EQ(request.fromServer, server);
            EXPECT_EQ(request.utf8, server);
            EXPECT_EQ(request.name, "Disposable authentication preview");
            EXPECT_EQ(request.instruction, "No credentials are sent to an external server.");
            EXPECT_EQ(request.prompts, zero ? std::vector<Prompt>{} : prompts) << server << zero;
        }
}

TEST(AuthenticationFixturePayload, TheDigestCoversTheAnswersAloneAndRefusesAWrongCount)
{
    // hashlib over word(15) "wrdsntj-sdwgxgz" word(17) "throwaway-mystery".
    EXPECT_EQ(authenticationValuesDigest(authenticationPayload(true, false), typedAnswers),
              "4ef98807019d021d387f7371e4cfb31fb60e8d1bc41af965accc47a6b5f7476c");
    EXPECT_EQ(authenticationValuesDigest(authenticationPayload(true, true), {}), emptyDigest);
    EXPECT_THROW(authenticationValuesDigest(authenticationPayload(true, true), typedAnswers),
                 kit::ProfileError);
}

// The script with the payload of one case, as authenticationFixture starts it.
class AuthenticationHelper : public app_test::PythonFakeHelper {
public:
    explicit AuthenticationHelper(bool zero = false)
        : PythonFakeHelper(app::verification::authenticationFixtureScript(),
                           app::verification::base64Argument(authenticationPayload(true, zero))),
          payload_(authenticationPayload(true, zero))
    {
    }

    std::string frame() const { return fixtureWord(std::uint32_t(payload_.size())) + payload_; }
    // The application's reply to the request, as the session writes it.
    std::string reply(std::optional<std::span<const std::string>> answers) const
    {
        const common::SecretBytes bytes =
            verification_test::decodedPayload<kit::SSHAuthenticationRequest>(payload_).response(answers);
        return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }

    // Ready, released and its frame taken.
    void raise()
    {
        terminalUntil("REMOTE_SUPPLIED_TITLE\a");
        type('P');
        ASSERT_EQ(readChannel(), frame());
    }

private:
    std::string payload_;
};

TEST(AuthenticationFixtureScript, IsReadyWithItsTitleAndSendsItsFrameOnlyAfterOneTypedByte)
{
    AuthenticationHelper helper;
    EXPECT_EQ(helper.terminalUntil("\a"), "AUTH_FIXTURE_READY\r\n\x1b]2;REMOTE_SUPPLIED_TITLE\a");
    EXPECT_EQ(helper.readChannel(200ms), std::nullopt) << "sent before a byte was typed";
    helper.type('P');
    EXPECT_EQ(helper.readChannel(), helper.frame());
}

TEST(AuthenticationFixtureScript, ReportsWhetherTheApplicationContinuedAndTheDigestOfItsAnswers)
{
    const struct {
        const char *name;
        bool zero;
        std::optional<std::vector<std::string>> answers;
        std::string printed;
    } cases[] = {
        {"continued", false, std::vector<std::string>(typedAnswers.begin(), typedAnswers.end()),
         "AUTH_REPLY:1\r\nAUTH_VALUES_SHA256:" +
             authenticationValuesDigest(authenticationPayload(true, false), typedAnswers) + "\r\n"},
        {"cancelled", false, std::nullopt, "AUTH_REPLY:0\r\nAUTH_VALUES_SHA256:" + emptyDigest + "\r\n"},
        {"zero prompts continued", true, std::vector<std::string>{},
         "AUTH_REPLY:1\r\nAUTH_VALUES_SHA256:" + emptyDigest + "\r\n"},
    };
    for (const auto &c : cases) {
        AuthenticationHelper helper(c.zero);
        helper.raise();
        helper.send(c.answers ? helper.reply(std::span<const std::string>(*c.answers))
                              : helper.reply(std::nullopt));
        const auto [printed, status] = helper.finish();
        EXPECT_EQ(printed, c.printed) << c.name;
        EXPECT_EQ(status, 0) << c.name;
    }
}

TEST(AuthenticationFixtureScript, PrintsNothingForAnyOtherReplyOrForEndOfFileAndStillEnds)
{
    const auto framed = [](const std::string &payload) {
        return fixtureWord(std::uint32_t(payload.size())) + payload;
    };
    const struct {
        const char *name;
        std::optional<std::string> reply;
    } cases[] = {
        {"another id", framed(std::string("\x02\x04\x00\x00\x00\x08\x00\x00\x00\x00\x00", 11))},
        {"another type", framed(std::string("\x02\x02\x00\x00\x00\x07\x00\x00\x00\x00\x00", 11))},
        {"ten bytes", framed(std::string("\x02\x04\x00\x00\x00\x07\x01\x00\x00\x00", 10))},
        {"a length word cut short", std::string("\x00\x00", 2)},
        {"a body cut short", fixtureWord(11) + std::string("\x02\x04\x00\x00\x00\x07\x01", 7)},
        {"end of file", std::nullopt},
    };
    for (const auto &c : cases) {
        AuthenticationHelper helper;
        helper.raise();
        const auto [printed, status] = helper.answerAndFinish(c.reply);
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_EQ(status, 0) << c.name;
    }
}

} // namespace
