/*
 * ManagedAgent's removal, locking and export with the real guardian and ssh-agent (keys added by
 * ssh-add, ssh-keygen reading the exports back): one of three removed, everything removed also
 * from an empty agent, the lock's checks and a wrong unlock password, what a locked agent
 * refuses, both export formats and a certificate's line, an export onto a folder that fails and
 * leaves it as it was, the save panel; and the refusals of an
 * agent that is not running.
 */
#include "key_load_support.h"

#include "kit/agent/agent_sentences.h"

#include <gmock/gmock.h>

namespace {

using app::ManagedAgent;
using kit::PublicKeyFormat;
using testing::HasSubstr;

class ManagedAgentOperationsTest : public agent_test::KeyLoadTest {
protected:
    // ssh-keygen's keys added by ssh-add, with their certificate when `certified`; then listed.
    void addKeys(const std::vector<std::string> &names, bool certified = false)
    {
        for (const std::string &name : names) {
            const std::filesystem::path key = files / name;
            key_test::shellLine("ssh-keygen -q -t ed25519 -N '' -C " + name + " -f " + key_test::quoted(key));
            if (certified)
                key_test::shellLine("ssh-keygen -q -t ed25519 -N '' -C ca -f " +
                                    key_test::quoted(files / "ca") + " && ssh-keygen -q -s " +
                                    key_test::quoted(files / "ca") + " -I " + name + " -n me " +
                                    key_test::quoted(key.string() + ".pub"));
            key_test::shellLine("SSH_AUTH_SOCK=" + key_test::quoted(*agent.socket()) + " ssh-add -q " +
                                key_test::quoted(key) + " 2>&1");
        }
        run(agent.refresh());
    }

    static void run(app::Task<> task) { ASSERT_TRUE(agent_test::finish(task)); }

    void lockWith(const std::string &password, const std::string &confirmation)
    {
        agent.setLockPassword(password);
        agent.setLockConfirmation(confirmation);
        run(agent.changeLock());
        EXPECT_TRUE(agent.lockPassword().empty() && agent.lockConfirmation().empty());
        EXPECT_FALSE(agent.busy());
    }
};

TEST_F(ManagedAgentOperationsTest, RemovingOneOfThreeLeavesTwoAndNoSelection)
{
    addKeys({"one", "two", "three"});
    ASSERT_EQ(agent.identities().size(), 3u);
    agent.setMessage("earlier");
    run(agent.remove(false)); // nothing selected
    agent.setSelection("not listed");
    run(agent.remove(false));
    EXPECT_EQ(agent.message(), "earlier");
    EXPECT_EQ(agent.identities().size(), 3u);

    const kit::AgentIdentity removed = agent.identities()[1];
    agent.setSelection(removed.id());
    run(agent.remove(false));
    EXPECT_EQ(agent.message(), ManagedAgent::keysRemovedMessage);
    ASSERT_EQ(agent.identities().size(), 2u);
    EXPECT_NE(agent.identities()[0].id(), removed.id());
    EXPECT_NE(agent.identities()[1].id(), removed.id());
    EXPECT_FALSE(agent.selection());
    EXPECT_THAT(listed(), testing::Not(HasSubstr(removed.comment())));
}

TEST_F(ManagedAgentOperationsTest, RemovingEverythingAlsoFromAnEmptyAgent)
{
    addKeys({"one", "two"});
    agent.setSelection(agent.identities()[0].id());
    run(agent.remove(true));
    EXPECT_EQ(agent.message(), ManagedAgent::keysRemovedMessage);
    EXPECT_TRUE(agent.identities().empty());
    EXPECT_FALSE(agent.selection());
    EXPECT_THAT(listed(), HasSubstr("no identities"));
    // The agent's own success answer is what brings the sentence back.
    agent.setMessage("earlier");
    run(agent.remove(true));
    EXPECT_EQ(agent.message(), ManagedAgent::keysRemovedMessage);
}

TEST_F(ManagedAgentOperationsTest, LockingChecksItsPasswordsAndALockedAgentRefusesTheRest)
{
    addKeys({"one", "two"});
    lockWith("first", "second");
    EXPECT_EQ(agent.message(), ManagedAgent::lockMismatchMessage);
    lockWith("", "");
    EXPECT_EQ(agent.message(), kit::agent_sentences::lockPassword);
    EXPECT_FALSE(agent.locked());
    EXPECT_EQ(agent.identities().size(), 2u);

    lockWith("right", "right");
    EXPECT_EQ(agent.message(), ManagedAgent::agentLockedMessage);
    EXPECT_TRUE(agent.locked());
    EXPECT_TRUE(agent.identities().empty());
    EXPECT_THAT(listed(), HasSubstr("no identities")); // a locked agent lists nothing

    // Refused without a word while locked.
    agent.setMessage("earlier");
    agent.setSelection("anything");
    run(agent.remove(true));
    run(agent.exportSelectedPublicKey(PublicKeyFormat::authorizedKeys, files / "out.pub"));
    agent.selectSources({files / "one"});
    run(agent.addKey());
    EXPECT_EQ(agent.message(), "earlier");
    EXPECT_FALSE(std::filesystem::exists(files / "out.pub"));
    run(agent.refresh());
    EXPECT_EQ(agent.message(), ManagedAgent::lockedMessage);

    lockWith("wrong", "");
    EXPECT_EQ(agent.message(), kit::agent_sentences::refused);
    EXPECT_TRUE(agent.locked());
    lockWith("right", "ignored when unlocking");
    EXPECT_EQ(agent.message(), ManagedAgent::agentUnlockedMessage);
    EXPECT_FALSE(agent.locked());
    EXPECT_EQ(agent.identities().size(), 2u);
}

TEST_F(ManagedAgentOperationsTest, ExportsReadBackInBothFormatsAndACertificateAsItsLine)
{
    addKeys({"plain"});
    const kit::AgentIdentity identity = agent.identities()[0];
    const std::string keyPart = key_test::keyPart(identity.authorizedKey());
    agent.setSelection(identity.id());

    run(agent.exportSelectedPublicKey(PublicKeyFormat::authorizedKeys, files / "openssh.pub"));
    EXPECT_EQ(agent.message(), "Selected public key saved as OpenSSH. No private key data was exported.");
    EXPECT_EQ(key_test::keyPart(kit_test::readFile(files / "openssh.pub")), keyPart);
    EXPECT_EQ(key_test::shellLine("ssh-keygen -l -f " + key_test::quoted(files / "openssh.pub") +
                                  " | cut -d' ' -f2"),
              identity.fingerprint());

    run(agent.exportSelectedPublicKey(PublicKeyFormat::rfc4716, files / "rfc4716.pub"));
    EXPECT_EQ(agent.message(), "Selected public key saved as RFC 4716. No private key data was exported.");
    EXPECT_THAT(kit_test::readFile(files / "rfc4716.pub"), HasSubstr("---- BEGIN SSH2 PUBLIC KEY ----"));
    EXPECT_EQ(key_test::keyPart(key_test::shellLine("ssh-keygen -i -m RFC4716 -f " +
                                                    key_test::quoted(files / "rfc4716.pub"))),
              keyPart);

    run(agent.remove(true));
    addKeys({"certified"}, true);
    const auto certificate = std::ranges::find_if(
        agent.identities(), [](const kit::AgentIdentity &listed) { return listed.isCertificate(); });
    ASSERT_NE(certificate, agent.identities().end());
    agent.setSelection(certificate->id());
    run(agent.exportSelectedPublicKey(PublicKeyFormat::authorizedKeys, files / "certificate.pub"));
    EXPECT_EQ(key_test::keyPart(kit_test::readFile(files / "certificate.pub")),
              key_test::keyPart(certificate->authorizedKey()));
    EXPECT_THAT(kit_test::readFile(files / "certificate.pub"),
                testing::StartsWith("ssh-ed25519-cert-v01@openssh.com "));
}

TEST_F(ManagedAgentOperationsTest, AnExportOntoAFolderFailsAndLeavesTheFolderAsItWas)
{
    addKeys({"plain"});
    const std::vector<kit::AgentIdentity> listed = agent.identities();
    agent.setSelection(listed[0].id());
    const std::filesystem::path folder = files / "destination";
    std::filesystem::create_directory(folder);
    kit_test::writeFile(folder / "sentinel", "KEEP");

    for (const PublicKeyFormat format : {PublicKeyFormat::authorizedKeys, PublicKeyFormat::rfc4716}) {
        run(agent.exportSelectedPublicKey(format, folder));
        EXPECT_FALSE(agent.busy());
        EXPECT_THAT(agent.message(), testing::Not(HasSubstr("Selected public key saved")));
        EXPECT_EQ(agent.identities(), listed);
        EXPECT_EQ(agent.selection(), listed[0].id());
        ASSERT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_EQ(kit_test::readFile(folder / "sentinel"), "KEEP");
        // Nothing staged for the rename is left in the folder or beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
        std::vector<std::string> beside;
        for (const auto &entry : std::filesystem::directory_iterator(files.path()))
            beside.push_back(entry.path().filename());
        EXPECT_THAT(beside, testing::UnorderedElementsAre("plain", "plain.pub", "destination"));
    }

    // The next export to a file goes through.
    run(agent.exportSelectedPublicKey(PublicKeyFormat::authorizedKeys, files / "after.pub"));
    EXPECT_EQ(agent.message(), "Selected public key saved as OpenSSH. No private key data was exported.");
}

TEST_F(ManagedAgentOperationsTest, TheSavePanelNamesItsFormatAndSuggestsAName)
{
    addKeys({"plain"});
    agent.setSelection(agent.identities()[0].id());
    std::vector<app::AgentFilePanel> shown;
    std::vector<std::filesystem::path> answer;
    agent.showFilePanel = [&](const app::AgentFilePanel &panel, app::AgentFilePanelAnswer reply) {
        shown.push_back(panel);
        if (!answer.empty())
            reply(answer);
    };
    agent.setMessage("earlier");
    agent.saveSelectedPublicKey(PublicKeyFormat::authorizedKeys); // cancelled
    answer = {files / "chosen.pub"};
    agent.saveSelectedPublicKey(PublicKeyFormat::rfc4716);
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent.busy(); }, std::chrono::seconds(30)));
    EXPECT_EQ(agent.message(), "Selected public key saved as RFC 4716. No private key data was exported.");
    EXPECT_THAT(kit_test::readFile(files / "chosen.pub"), HasSubstr("---- BEGIN SSH2 PUBLIC KEY ----"));

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Save agent public key as OpenSSH");
    EXPECT_EQ(shown[0].proposedName, "authorized_key.pub");
    EXPECT_EQ(shown[1].title, "Save agent public key as RFC 4716");
    EXPECT_EQ(shown[1].proposedName, "ssh2_public_key.pub");
    EXPECT_TRUE(shown[1].save);

    agent.setSelection(std::nullopt);
    agent.saveSelectedPublicKey(PublicKeyFormat::rfc4716);
    EXPECT_EQ(shown.size(), 2u) << "no panel without a selected identity";
}

TEST(ManagedAgentOperationsRefusals, AnAgentThatIsNotRunning)
{
    app_test::ensureApplication();
    ManagedAgent agent{[] { return std::filesystem::path("/helpers"); }};
    agent.setMessage("earlier");
    app::Task<> removeOne = agent.remove(false); // nothing listed, so nothing selected
    ASSERT_TRUE(agent_test::finish(removeOne));
    app::Task<> save = agent.exportSelectedPublicKey(PublicKeyFormat::rfc4716, "/nowhere/out.pub");
    ASSERT_TRUE(agent_test::finish(save));
    EXPECT_EQ(agent.message(), "earlier");

    app::Task<> removeAll = agent.remove(true);
    ASSERT_TRUE(agent_test::finish(removeAll));
    EXPECT_EQ(agent.message(), ManagedAgent::notRunningMessage);
    agent.setMessage("earlier");
    agent.setLockPassword("secret");
    app::Task<> lock = agent.changeLock();
    ASSERT_TRUE(agent_test::finish(lock));
    EXPECT_EQ(agent.message(), ManagedAgent::notRunningMessage);
    EXPECT_TRUE(agent.lockPassword().empty());
    EXPECT_FALSE(agent.busy());
}

} // namespace
