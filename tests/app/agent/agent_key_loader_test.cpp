/*
 * AgentKeyLoader with the real guardian, ssh-agent and ssh-add, keys made by quorlet and user
 * certificates by ssh-keygen: ssh-add's arguments, environment and descriptors (recorded by a
 * fake that then runs the real one), the certificate checks before anything reaches the agent,
 * the failures of each step, and a key loaded twice. No call leaves a temporary file behind.
 */
#include "key_load_support.h"
#include "ssh_add_seam.h"

#include "kit/agent/agent_sentences.h"
#include "kit/base/profile_error.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <regex>
#include <sstream>

using namespace std::chrono_literals;

namespace {

using agent_test::FakeSSHAdd;
using app::AgentKeyLoader;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

std::size_t lineCount(const std::string &text)
{
    return static_cast<std::size_t>(std::ranges::count(text, '\n'));
}

class AgentKeyLoaderTest : public agent_test::KeyLoadTest {
protected:
    // The failure's sentence, or "" when the key was loaded.
    std::string load(const std::filesystem::path &key, std::optional<std::int64_t> lifetime,
                     bool confirm = false,
                     const std::optional<std::filesystem::path> &certificate = std::nullopt,
                     const std::string &passphrase = "")
    {
        try {
            AgentKeyLoader::add(key, passphrase, lifetime, *agent.socket(), *agent.directory(),
                                agent.quorlet(), confirm, certificate);
        } catch (const std::exception &error) {
            return error.what();
        }
        return "";
    }

    void removeEverything() const
    {
        ASSERT_EQ(test_support::run("SSH_AUTH_SOCK=" + key_test::quoted(*agent.socket()) + " ssh-add -D"), 0);
    }

    std::string keyPattern() const
    {
        return agent.directory()->string() +
               "/loading-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.key";
    }
};

TEST_F(AgentKeyLoaderTest, SSHAddGetsItsArgumentsFiveVariablesAndOnlyTheNullDevice)
{
    const FakeSSHAdd recorder;
    const std::filesystem::path plain = makeKey("plain", "", "plain@example");
    ASSERT_EQ(load(plain, 28800), "");
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_THAT(recorder.calls()[0], ElementsAre("-k", "-t", "28800", MatchesRegex(keyPattern())));
    EXPECT_THAT(leftovers(), testing::IsEmpty());
    EXPECT_THAT(listed(), HasSubstr("plain@example (ED25519)"));

    std::vector<std::string> environment;
    std::istringstream lines(recorder.environment());
    for (std::string line; std::getline(lines, line);)
        environment.push_back(line);
    std::ranges::sort(environment);
    EXPECT_THAT(environment,
                ElementsAre("DISPLAY=", "PATH=/usr/bin:/bin", "SSH_ASKPASS=", "SSH_ASKPASS_REQUIRE=never",
                            "SSH_AUTH_SOCK=" + agent.socket()->string()));
    // Besides the script the shell reads, descriptors 0 to 2 on the null device and nothing else.
    std::vector<std::string> descriptors;
    std::istringstream listing(recorder.descriptors());
    const std::regex entry(".* ([0-9]+) -> (.*)");
    for (std::string line; std::getline(listing, line);) {
        std::smatch match;
        if (std::regex_match(line, match, entry) && !match[2].str().ends_with("/ssh-add"))
            descriptors.push_back(match[1].str() + " " + match[2].str());
    }
    EXPECT_THAT(descriptors, ElementsAre("0 /dev/null", "1 /dev/null", "2 /dev/null"));

    const std::filesystem::path certified = makeKey("certified", "", "certified@example");
    ASSERT_EQ(load(certified, std::nullopt, true, certify(certified, "certified")), "");
    ASSERT_EQ(recorder.calls().size(), 2u);
    EXPECT_THAT(recorder.calls()[1], ElementsAre("-c", "-t", "0", MatchesRegex(keyPattern())));
    EXPECT_THAT(leftovers(), testing::IsEmpty());
    // With confirmation the key and its certificate carry our comment, not the key's own.
    const std::string list = listed();
    EXPECT_THAT(list, HasSubstr("Kestrune confirmation key (ED25519)"));
    EXPECT_THAT(list, HasSubstr("Kestrune confirmation key (ED25519-CERT)"));
    EXPECT_THAT(list, testing::Not(HasSubstr("certified@example")));
}

TEST_F(AgentKeyLoaderTest, CertificatesAreCheckedBeforeAnythingReachesTheAgent)
{
    const std::filesystem::path key = makeKey("key");
    const std::filesystem::path other = makeKey("other");
    // ssh-keygen's Ed25519 certificate blob holds 432 bytes besides its key ID and principal.
    const auto principalFor = [](std::size_t blobBytes, const std::string &keyID) {
        return "-n " + std::string(blobBytes - 432 - keyID.size(), 'p');
    };
    struct Case {
        const char *name;
        std::filesystem::path certificate;
        std::string failure; // "" for a load that succeeds
    };
    const Case cases[] = {
        {"valid", certify(key, "valid"), ""},
        {"for another key", certify(other, "foreign"),
         "The certificate does not match the selected private key. Choose the certificate issued "
         "for that key."},
        {"expired", certify(key, "expired", "-n me -V -2d:-1d"),
         "The user certificate is not currently valid on this computer. Check its validity dates "
         "and this computer's clock."},
        {"host", certify(key, "host", "-h -n host.example"),
         "Choose a user certificate. Host certificates cannot authenticate users."},
        {"blob of 16384 bytes", certify(key, "largest", principalFor(16384, "largest")), ""},
        {"blob of 16385 bytes", certify(key, "oversized", principalFor(16385, "oversized")),
         AgentKeyLoader::certificateBlobSentence},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        removeEverything();
        EXPECT_EQ(load(key, 3600, false, c.certificate), c.failure);
        EXPECT_THAT(leftovers(), testing::IsEmpty());
        if (c.failure.empty()) {
            EXPECT_EQ(lineCount(listed()), 2u) << listed(); // the plain key and its certificate
            EXPECT_THAT(listed(), HasSubstr("(ED25519-CERT)"));
        } else {
            EXPECT_THAT(listed(), HasSubstr("no identities"));
        }
    }
}

TEST_F(AgentKeyLoaderTest, EachFailureIsThrownAndLeavesNoTemporaryFile)
{
    const std::filesystem::path protectedKey = makeKey("protected", "right phrase");
    const std::filesystem::path key = makeKey("key");
    const std::filesystem::path publicOnly = files / "public.pub";
    kit_test::writeFile(publicOnly, app::KeyTool::publicKey(key_test::quorlet, key) + "\n");
    const std::filesystem::path certificate = certify(key, "valid");

    EXPECT_EQ(load(key, 0), kit::agent_sentences::keyLifetime);
    EXPECT_EQ(load(key, 86401), kit::agent_sentences::keyLifetime);
    EXPECT_EQ(load(protectedKey, 3600, false, std::nullopt, "wrong phrase"),
              app::KeyTool::generatorFailureSentence);
    EXPECT_EQ(load(publicOnly, 3600), app::KeyTool::generatorFailureSentence);
    EXPECT_THAT(load(files / "missing.qkf", 3600), HasSubstr("No such file or directory"));
    EXPECT_THAT(load(key, 3600, false, files / "missing-cert.pub"),
                HasSubstr("missing-cert.pub: No such file or directory"));
    EXPECT_EQ(load(protectedKey, 3600, false, std::nullopt, "right phrase\nsecond line"),
              app::KeyTool::passphraseSentence);
    {
        const FakeSSHAdd failing("exit 1");
        EXPECT_EQ(load(key, 3600), AgentKeyLoader::keyFailedSentence);
        EXPECT_EQ(load(key, 3600, false, certificate), AgentKeyLoader::pairFailedSentence);
    }
    {
        const FakeSSHAdd silent("exit 0"); // claims success, adds nothing
        EXPECT_EQ(load(key, 3600, false, certificate), AgentKeyLoader::certificateMissingSentence);
    }
    EXPECT_THAT(leftovers(), testing::IsEmpty());
    EXPECT_THAT(listed(), HasSubstr("no identities"));
    // The user's files are only read: the protected key loads and stays as it was.
    const std::string before = kit_test::readFile(protectedKey);
    EXPECT_EQ(load(protectedKey, 3600, false, std::nullopt, "right phrase"), "");
    EXPECT_EQ(kit_test::readFile(protectedKey), before);
}

TEST_F(AgentKeyLoaderTest, AKeyLoadedTwiceTakesTheNewLifetimeAndStaysOneIdentity)
{
    const std::filesystem::path key = makeKey("key");
    ASSERT_EQ(load(key, 86400), "");
    ASSERT_EQ(load(key, 1), "");
    EXPECT_EQ(lineCount(listed()), 1u) << listed();
    // Only the second lifetime lets it expire now.
    EXPECT_TRUE(app_test::waitUntil([&] { return listed().find("no identities") != std::string::npos; }, 15s))
        << listed();
}

} // namespace
