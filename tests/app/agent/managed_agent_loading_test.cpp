/*
 * ManagedAgent's key loading: the selection of key files, the refusals before the loop (with the
 * identity limit against a fake agent that lists many keys), and loads through the real guardian,
 * ssh-agent and ssh-add: per-file rows and summaries, "Stop Loading" while a held fake ssh-add
 * works on the first file, the until-stop gate across a restart, a certificate with confirmation,
 * and a guardian that ends during a load. The panels are answered by a fake.
 */
#include "held_agent_fixture.h"
#include "key_load_support.h"
#include "ssh_add_seam.h"

#include "kit/agent/agent_sentences.h"
#include "kit/base/profile_error.h"

#include <gmock/gmock.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

using agent_test::FakeSSHAdd;
using app::AgentKeyLoadResult;
using app::ManagedAgent;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;
using Paths = std::vector<std::filesystem::path>;

const char *const generatorFailure = app::KeyTool::generatorFailureSentence;

std::vector<std::pair<bool, std::string>> rowsOf(const ManagedAgent &agent)
{
    std::vector<std::pair<bool, std::string>> rows;
    for (const AgentKeyLoadResult &row : agent.loadResults())
        rows.emplace_back(row.loaded, row.detail);
    return rows;
}

bool refused(ManagedAgent &agent, const Paths &files)
{
    try {
        agent.selectSources(files);
    } catch (const kit::ProfileError &error) {
        return error.message() == ManagedAgent::distinctSourcesMessage;
    }
    return false;
}

const AgentKeyLoadResult earlierRow{kit::Uuid::random(), "/keys/earlier", true, "Loaded"};

TEST(ManagedAgentSources, RepeatsAndCountsAreRefusedAndChangeNothing)
{
    app_test::ensureApplication();
    ManagedAgent agent{[] { return std::filesystem::path("/helpers"); }};
    agent.selectSources({"/keys/one", "/keys/two"});
    agent.setKeyPassphrase("secret");
    agent.setLoadResults({earlierRow});
    Paths many;
    for (int i = 0; i < 33; ++i)
        many.push_back("/keys/k" + std::to_string(i));
    const struct {
        const char *name;
        Paths files;
    } cases[] = {
        {"the same file twice", {"/keys/a", "/keys/a"}},
        {"through a . component", {"/keys/a", "/keys/./a"}},
        {"through a .. component", {"/keys/sub/../a", "/keys/a"}},
        {"no file", {}},
        {"33 files", many},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refused(agent, c.files));
        EXPECT_EQ(agent.sources(), (Paths{"/keys/one", "/keys/two"}));
        EXPECT_EQ(common::asText(agent.keyPassphrase().view()), "secret");
        EXPECT_EQ(agent.loadResults(), std::vector<AgentKeyLoadResult>{earlierRow});
    }

    many.pop_back();
    agent.setShowLoadResults(true);
    agent.selectSources(many);
    EXPECT_EQ(agent.sources(), many);
    // Kept as given, not in their resolved forms.
    agent.selectSources({"/keys/a", "/keys/./b", "/keys/sub/../c"});
    EXPECT_EQ(agent.sources(), (Paths{"/keys/a", "/keys/./b", "/keys/sub/../c"}));
    EXPECT_TRUE(agent.keyPassphrase().empty());
    EXPECT_TRUE(agent.loadResults().empty());
    EXPECT_FALSE(agent.showLoadResults());

    agent.setBusy(true);
    EXPECT_FALSE(refused(agent, {})); // neither a refusal nor a change
    agent.selectSources({"/keys/z"});
    EXPECT_EQ(agent.sources().size(), 3u);
}

TEST(ManagedAgentSources, ThePanelsHaveTheirTitlesAndPassOnTheChoice)
{
    app_test::ensureApplication();
    ManagedAgent agent{[] { return std::filesystem::path("/helpers"); }};
    std::vector<app::AgentFilePanel> shown;
    Paths answer;
    agent.showFilePanel = [&](const app::AgentFilePanel &panel, app::AgentFilePanelAnswer reply) {
        shown.push_back(panel);
        reply(answer);
    };
    answer = {"/keys/b", "/keys/a"};
    agent.chooseKey();
    EXPECT_EQ(agent.sources(), answer) << "in the panel's order";
    answer = {"/keys/a", "/keys/./a"};
    agent.chooseKey();
    EXPECT_EQ(agent.message(), ManagedAgent::distinctSourcesMessage);
    EXPECT_EQ(agent.sources(), (Paths{"/keys/b", "/keys/a"}));
    agent.setBusy(true); // the certificate may be chosen while a load runs
    answer = {"/certs/id-cert.pub"};
    agent.chooseCertificate();
    EXPECT_EQ(agent.certificatePath(), "/certs/id-cert.pub");
    EXPECT_FALSE(agent.loadCertificate());

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, "Choose 1\u201332 keys for Kestrune agent");
    EXPECT_TRUE(shown[0].several);
    EXPECT_FALSE(shown[0].save);
    EXPECT_EQ(shown[2].title, "Choose the matching OpenSSH user certificate");
    EXPECT_FALSE(shown[2].several || shown[2].save);
}

TEST(ManagedAgentLoadRefusals, NothingHappensWhenLockedEmptyOrBusy)
{
    app_test::ensureApplication();
    ManagedAgent agent{[] { return std::filesystem::path("/helpers"); }};
    agent.setKeyPassphrase("secret");
    agent.setMessage("earlier");
    app::Task<> empty = agent.addKey();
    ASSERT_TRUE(agent_test::finish(empty));
    agent.selectSources({"/keys/a"});
    agent.setKeyPassphrase("secret");
    agent.setLocked(true);
    app::Task<> locked = agent.addKey();
    ASSERT_TRUE(agent_test::finish(locked));
    agent.setLocked(false);
    agent.setBusy(true);
    app::Task<> busy = agent.addKey();
    ASSERT_TRUE(agent_test::finish(busy));
    EXPECT_EQ(agent.message(), "earlier");
    EXPECT_EQ(common::asText(agent.keyPassphrase().view()), "secret");
}

TEST(ManagedAgentLoadRefusals, ChecksBeforeTheLoopInTheirOrder)
{
    app_test::ensureApplication();
    struct Case {
        const char *name;
        std::function<void(ManagedAgent &)> set;
        std::string sentence;
    };
    const Case cases[] = {
        {"certificate with two keys",
         [](ManagedAgent &a) {
             a.selectSources({"/keys/a", "/keys/b"});
             a.setCertificatePath("/certs/a-cert.pub");
         },
         ManagedAgent::certificateModeMessage},
        {"relative certificate path", [](ManagedAgent &a) { a.setCertificatePath("a-cert.pub"); },
         ManagedAgent::certificateModeMessage},
        {"empty certificate path", [](ManagedAgent &a) { a.setCertificatePath(""); },
         ManagedAgent::certificateModeMessage},
        {"control character in the path",
         [](ManagedAgent &a) { a.setCertificatePath("/certs/a\tb-cert.pub"); },
         ManagedAgent::certificateModeMessage},
        {"certificate path over 4096 bytes",
         [](ManagedAgent &a) { a.setCertificatePath("/" + std::string(4096, 'c')); },
         ManagedAgent::certificateModeMessage},
        {"unreadable custom lifetime",
         [](ManagedAgent &a) {
             a.setLoadCertificate(false);
             a.setLifetimeChoice(kit::AgentKeyLifetime::custom);
             a.setLifetimeText("90 ");
         },
         kit::agent_sentences::keyLifetime},
        {"33 files",
         [](ManagedAgent &a) {
             a.setLoadCertificate(false);
             Paths more;
             for (int i = 0; i < 32; ++i)
                 more.push_back("/keys/k" + std::to_string(i));
             a.setAdditionalSources(more);
         },
         ManagedAgent::tooManyKeysMessage},
        {"until stop on a timed agent",
         [](ManagedAgent &a) {
             a.setLoadCertificate(false);
             a.setLifetimeChoice(kit::AgentKeyLifetime::untilStop);
         },
         ManagedAgent::timedKeysMessage},
        {"no agent running", [](ManagedAgent &a) { a.setLoadCertificate(false); },
         ManagedAgent::notRunningMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManagedAgent agent{[] { return std::filesystem::path("/helpers"); }};
        agent.selectSources({"/keys/a"});
        agent.setLoadCertificate(true);
        agent.setCertificatePath("/certs/a-cert.pub");
        c.set(agent);
        agent.setLoadResults({earlierRow});
        agent.setKeyPassphrase("secret");
        app::Task<> load = agent.addKey();
        ASSERT_TRUE(agent_test::finish(load));
        EXPECT_EQ(agent.message(), c.sentence);
        EXPECT_EQ(agent.loadResults(), std::vector<AgentKeyLoadResult>{earlierRow});
        EXPECT_FALSE(agent.busy() || agent.loadingKeys());
        EXPECT_TRUE(agent.keyPassphrase().empty());
    }
}

// A fake agent on the private socket that lists as many identities as a test asks for.
class ManagedAgentIdentityLimit : public agent_test::HeldAgentFixture {
protected:
    void SetUp() override { startServing(agent_test::identitiesReply({})); }

    // The agent lists `count` identities; then `files` missing key files are selected.
    void prepare(int count, int files)
    {
        std::vector<std::pair<std::uint8_t, std::string>> keys;
        for (int i = 0; i < count; ++i)
            keys.emplace_back(std::uint8_t(i), "key");
        fake->setReply(agent_test::identitiesReply(keys));
        app::Task<> refresh = agent.refresh();
        ASSERT_TRUE(agent_test::finish(refresh));
        ASSERT_EQ(agent.identities().size(), std::size_t(count));
        Paths sources;
        for (int i = 0; i < files; ++i)
            sources.push_back(missing / ("k" + std::to_string(i)));
        agent.selectSources(sources);
        agent.setLoadResults({earlierRow});
    }

    void load()
    {
        app::Task<> task = agent.addKey();
        ASSERT_TRUE(agent_test::finish(task));
    }

    kit_test::TemporaryFolder missing;
};

TEST_F(ManagedAgentIdentityLimit, AtMost256IdentitiesCountingTheCertificate)
{
    prepare(224, 32); // 256: every file is tried (and, missing, fails)
    load();
    EXPECT_EQ(agent.loadResults().size(), 32u);
    EXPECT_EQ(agent.message(), "Loaded 0 of 32 selected keys for at most 3600 seconds. See per-file "
                               "results. Key files are unchanged.");

    prepare(230, 27); // 257
    load();
    EXPECT_EQ(agent.message(), ManagedAgent::tooManyKeysMessage);
    EXPECT_EQ(agent.loadResults(), std::vector<AgentKeyLoadResult>{earlierRow});

    prepare(255, 1); // 256, and the certificate makes 257
    agent.setLoadCertificate(true);
    agent.setCertificatePath((missing / "k0-cert.pub").string());
    load();
    EXPECT_EQ(agent.message(), ManagedAgent::tooManyKeysMessage);
    EXPECT_EQ(agent.loadResults(), std::vector<AgentKeyLoadResult>{earlierRow});
}

class ManagedAgentLoadingTest : public agent_test::KeyLoadTest {
protected:
    // Each file is several generator runs, and a protected key's passphrase is slow to derive.
    void load()
    {
        app::Task<> task = agent.addKey();
        ASSERT_TRUE(app_test::waitUntil([&] { return task.isReady(); }, 180s));
    }
};

TEST_F(ManagedAgentLoadingTest, AWrongPassphraseFailsItsFileAndTheNextIsStillTried)
{
    const Paths keys{makeKey("first", "phrase"), makeKey("second", "another phrase"),
                     makeKey("third", "phrase")};
    agent.selectSources(keys);
    agent.setKeyPassphrase("phrase");
    load();
    EXPECT_THAT(rowsOf(agent),
                ElementsAre(Pair(true, "Loaded"), Pair(false, generatorFailure), Pair(true, "Loaded")));
    EXPECT_EQ(agent.loadResults()[1].source, keys[1]);
    EXPECT_EQ(agent.message(), "Loaded 2 of 3 selected keys for at most 3600 seconds. See per-file "
                               "results. Key files are unchanged.");
    EXPECT_EQ(agent.identities().size(), 2u);
    EXPECT_TRUE(agent.keyPassphrase().empty());
    EXPECT_FALSE(agent.busy() || agent.loadingKeys());
    EXPECT_EQ(agent.sources(), keys) << "the same set can be loaded again";
    EXPECT_THAT(leftovers(), testing::IsEmpty());

    // One file alone that fails says why.
    agent.selectSources({keys[1]});
    agent.setKeyPassphrase("phrase");
    load();
    EXPECT_EQ(agent.message(), generatorFailure);
}

TEST_F(ManagedAgentLoadingTest, StopLoadingEndsTheLoadAfterTheFileUnderWay)
{
    FakeSSHAdd held(FakeSSHAdd::realSSHAdd, true);
    agent.selectSources({makeKey("first"), makeKey("second"), makeKey("third")});
    app::Task<> task = agent.addKey();
    ASSERT_TRUE(app_test::waitUntil([&] { return held.calls().size() == 1; }, 30s));
    EXPECT_TRUE(agent.loadingKeys());
    agent.cancelLoading = true; // "Stop Loading"
    held.release();
    ASSERT_TRUE(agent_test::finish(task));
    EXPECT_THAT(rowsOf(agent), ElementsAre(Pair(true, "Loaded")));
    EXPECT_EQ(held.calls().size(), 1u);
    EXPECT_EQ(agent.message(), "Loaded 1 of 3 selected keys for at most 3600 seconds. Stopped before "
                               "remaining files. See per-file results. Key files are unchanged.");
    EXPECT_FALSE(agent.loadingKeys());
}

TEST_F(ManagedAgentLoadingTest, KeysWithoutExpiryNeedAnAgentStartedForThem)
{
    agent.selectSources({makeKey("key")});
    agent.setLifetimeChoice(kit::AgentKeyLifetime::untilStop);
    load();
    EXPECT_EQ(agent.message(), ManagedAgent::timedKeysMessage);
    EXPECT_TRUE(agent.identities().empty());

    app::Task<> stop = agent.stop();
    ASSERT_TRUE(agent_test::finish(stop));
    agent.setAllowKeysWithoutExpiry(true);
    startAgent();
    const FakeSSHAdd recorder;
    load();
    EXPECT_EQ(agent.message(),
              "Key loaded until this agent stops or the key is removed. The source file is unchanged.");
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_THAT(recorder.calls()[0], ElementsAre("-k", "-t", "0", testing::_));
    EXPECT_EQ(agent.identities().size(), 1u);
}

TEST_F(ManagedAgentLoadingTest, OneKeyWithItsCertificateAndConfirmation)
{
    const std::filesystem::path key = makeKey("key");
    agent.selectSources({key});
    agent.setLoadCertificate(true);
    agent.setCertificatePath(certify(key, "key").string());
    agent.setConfirmEachUse(true);
    agent.setLifetimeChoice(kit::AgentKeyLifetime::eightHours);
    load();
    EXPECT_EQ(agent.message(),
              "Key loaded for at most 28800 seconds. The source file is unchanged. Confirmation is "
              "required for each signature; loaded comments use Kestrune confirmation key. Plain key "
              "and certificate forms loaded. OpenSSH may remove the certificate earlier at expiry; "
              "the server enforces certificate validity.");
    ASSERT_EQ(agent.identities().size(), 2u);
    EXPECT_NE(agent.identities()[0].isCertificate(), agent.identities()[1].isCertificate());
    EXPECT_EQ(agent.identities()[0].comment(), "Kestrune confirmation key");
    EXPECT_TRUE(agent.loadCertificate()) << "the choices stay for another load";
    EXPECT_THAT(leftovers(), testing::IsEmpty());
}

TEST_F(ManagedAgentLoadingTest, AGuardianEndingDuringALoadEndsItQuietly)
{
    FakeSSHAdd held(FakeSSHAdd::realSSHAdd, true);
    agent.selectSources({makeKey("first"), makeKey("second")});
    app::Task<> task = agent.addKey();
    ASSERT_TRUE(app_test::waitUntil([&] { return held.calls().size() == 1; }, 30s));
    ASSERT_EQ(::kill(agent.guardianPid(), SIGKILL), 0);
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent.running(); }, 10s));
    const std::string teardown = agent.message();
    held.release();
    ASSERT_TRUE(agent_test::finish(task));
    EXPECT_TRUE(agent.loadResults().empty());
    EXPECT_EQ(agent.message(), teardown);
    EXPECT_EQ(held.calls().size(), 1u);
    EXPECT_FALSE(agent.busy() || agent.loadingKeys());
}

} // namespace
