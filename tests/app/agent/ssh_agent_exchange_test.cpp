/*
 * The agent protocol over AgentSocket with the real ssh-agent (started as "ssh-agent -D -a SOCK",
 * keys and a user certificate added by ssh-add): listing with ssh-keygen's fingerprints, removing
 * a certificate by its certificate blob, locking and unlocking with a wrong and the right
 * password, a NUL password refused before the socket, and removing everything.
 */
#include "app/agent/agent_socket.h"

#include "../../shared/ssh_agent_process.h"
#include "kit/agent/agent_protocol.h"
#include "kit/agent/agent_sentences.h"
#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <algorithm>

using app::AgentSocket;
using kit::AgentIdentity;
using kit::AgentProtocol;
using test_support::run;

namespace {

std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const kit::ProfileError &e) {
        return e.message();
    }
    return "";
}

std::string keygenFingerprint(const std::string &publicFile)
{
    std::string line;
    EXPECT_EQ(run("ssh-keygen -l -E sha256 -f " + publicFile, &line), 0);
    std::string rest = line.substr(line.find(' ') + 1);
    return rest.substr(0, rest.find(' '));
}

class SSHAgentExchange : public ::testing::Test {
protected:
    std::vector<AgentIdentity> list() const
    {
        return AgentProtocol::identities(AgentSocket::request(agent_.socket(), AgentProtocol::list()));
    }
    void require(const common::SecretBytes &request) const
    {
        AgentProtocol::requireSuccess(AgentSocket::request(agent_.socket(), request));
    }
    const AgentIdentity *find(const std::vector<AgentIdentity> &identities, bool certificate) const
    {
        auto found = std::find_if(identities.begin(), identities.end(), [&](const AgentIdentity &identity) {
            return identity.comment() == "alice@host" && identity.isCertificate() == certificate;
        });
        return found == identities.end() ? nullptr : &*found;
    }

    test_support::AgentProcess agent_; // holds "forwarded-key"
};

} // namespace

TEST_F(SSHAgentExchange, ListRemoveLockUnlockAndRemoveAll)
{
    const std::string alice = agent_.dir().file("alice");
    const std::string ca = agent_.dir().file("ca");
    ASSERT_EQ(run("ssh-keygen -q -N '' -t ed25519 -C alice@host -f " + alice), 0);
    ASSERT_EQ(run("ssh-keygen -q -N '' -t ed25519 -C '' -f " + ca), 0);
    ASSERT_EQ(run("ssh-keygen -q -s " + ca + " -I alice-id -n alice -z 7 " + alice + ".pub"), 0);
    ASSERT_EQ(agent_.add(alice), 0); // the key and the certificate beside it

    std::vector<AgentIdentity> identities = list();
    ASSERT_EQ(identities.size(), 3u);
    const AgentIdentity *key = find(identities, false);
    const AgentIdentity *certificate = find(identities, true);
    ASSERT_TRUE(key && certificate);
    EXPECT_EQ(key->fingerprint(), keygenFingerprint(alice + ".pub"));
    EXPECT_EQ(key->authorizedKey() + "\n", test_support::readFile(alice + ".pub"));
    ASSERT_TRUE(certificate->certificate());
    EXPECT_EQ(certificate->fingerprint(), key->fingerprint());
    EXPECT_EQ(certificate->displayName(), "ssh-ed25519 certificate \u00B7 alice-id \u00B7 serial 7");
    EXPECT_EQ(certificate->authorizedKey(),
              test_support::readFile(alice + "-cert.pub").substr(0, certificate->authorizedKey().size()));
    EXPECT_TRUE(std::any_of(identities.begin(), identities.end(), [&](const AgentIdentity &identity) {
        return identity.comment() == "forwarded-key" && identity.fingerprint() == agent_.fingerprint();
    }));

    // The certificate goes by its own blob; the key it certifies stays.
    require(AgentProtocol::remove(*certificate));
    identities = list();
    ASSERT_EQ(identities.size(), 2u);
    EXPECT_FALSE(find(identities, true));
    EXPECT_TRUE(find(identities, false));

    require(AgentProtocol::lock("pass word \u00E9", false));
    EXPECT_TRUE(list().empty()); // a locked agent lists nothing
    EXPECT_EQ(errorOf([&] { require(AgentProtocol::lock("pass word", true)); }),
              kit::agent_sentences::refused);
    require(AgentProtocol::lock("pass word \u00E9", true));
    EXPECT_EQ(list().size(), 2u);

    // A NUL would end ssh-agent; the body is never built, so nothing reaches the socket.
    EXPECT_EQ(errorOf([&] { require(AgentProtocol::lock(std::string("pass\0word", 9), false)); }),
              kit::agent_sentences::lockPassword);
    EXPECT_TRUE(agent_.running());

    require(AgentProtocol::removeAll());
    EXPECT_TRUE(list().empty());
}

TEST_F(SSHAgentExchange, ARequestTheAgentRefusesIsARefusalNotASocketFailure)
{
    // Removing a well-formed key the agent does not hold.
    std::vector<std::uint8_t> blob{0,   0,   0,   11,  's', 's', 'h', '-', 'e', 'd',
                                   '2', '5', '5', '1', '9', 0,   0,   0,   32};
    blob.resize(blob.size() + 32, 0x5A);
    AgentIdentity absent(blob, "ssh-ed25519", "");
    EXPECT_EQ(errorOf([&] { require(AgentProtocol::remove(absent)); }), kit::agent_sentences::refused);
    EXPECT_EQ(list().size(), 1u);
    agent_.stop();
    EXPECT_EQ(errorOf([&] { list(); }), kit::agent_sentences::socketUnavailable);
}
