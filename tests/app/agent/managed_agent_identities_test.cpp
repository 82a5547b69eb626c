/*
 * ManagedAgent's identities against a held fake agent on the private socket (the guardian is a
 * script that lives until its lifeline ends): refresh and its sentences, the monitor's polls,
 * the answers it discards when other work changed the agent meanwhile, equal lists left alone,
 * and the selection rule.
 */
#include "agent_test_support.h"
#include "held_agent_fixture.h"

#include "../qt_application.h"

#include "app/agent/managed_agent.h"

#include "kit/agent/agent_sentences.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <csignal>
#include <functional>

using namespace std::chrono_literals;

namespace {

// The bound of a wait for what must happen within a few of the monitor's 20 ms polls; a passing
// run never waits it out.
constexpr auto eventually = 10s;

using agent_test::identitiesReply;
using agent_test::identityId;
using app::ManagedAgent;

class ManagedAgentIdentitiesTest : public agent_test::HeldAgentFixture {
protected:
    void SetUp() override
    {
        agent.identityPollInterval = 20ms;
        startServing(identitiesReply({{1, "one"}}));
    }

    // An absence can only be shown over some time: this many of the monitor's intervals.
    static void letIntervalsPass(int intervals)
    {
        app_test::waitUntil([] { return false; }, intervals * 20ms);
    }

    bool requestsReach(int count)
    {
        return app_test::waitUntil([&] { return fake->requests() >= count; }, eventually);
    }
};

TEST_F(ManagedAgentIdentitiesTest, RefreshReportsTheListOrTheLockedAgent)
{
    fake->setReply(identitiesReply({{1, "one"}, {2, "two"}, {3, "three"}}));
    app::Task<> refresh = agent.refresh();
    ASSERT_TRUE(agent_test::finish(refresh));
    EXPECT_EQ(agent.identities().size(), 3u);
    EXPECT_EQ(agent.message(), "3 key(s) available. Expired keys disappear on Refresh.");
    EXPECT_FALSE(agent.busy());

    agent.setLocked(true);
    app::Task<> locked = agent.refresh();
    ASSERT_TRUE(agent_test::finish(locked));
    EXPECT_EQ(agent.message(), ManagedAgent::lockedMessage);
}

TEST_F(ManagedAgentIdentitiesTest, RefreshWhileBusyDoesNothing)
{
    agent.setBusy(true);
    agent.setMessage("kept");
    app::Task<> refresh = agent.refresh();
    EXPECT_TRUE(refresh.isReady());
    EXPECT_EQ(agent.message(), "kept");
    EXPECT_EQ(fake->requests(), 0);
}

TEST_F(ManagedAgentIdentitiesTest, AFailedRefreshLeavesARunningGuardianAndItsList)
{
    app::Task<> first = agent.refresh();
    ASSERT_TRUE(agent_test::finish(first));
    ASSERT_EQ(agent.identities().size(), 1u);
    fake->setReply({12, 0, 0, 0, 9}); // nine identities announced, none sent
    app::Task<> refresh = agent.refresh();
    ASSERT_TRUE(agent_test::finish(refresh));
    EXPECT_EQ(agent.message(), kit::agent_sentences::invalidIdentities);
    EXPECT_EQ(agent.identities().size(), 1u);
    EXPECT_TRUE(agent.running());
}

TEST_F(ManagedAgentIdentitiesTest, RefreshWithoutAGuardianTearsDown)
{
    ::kill(agent.guardianPid(), SIGKILL);
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent_test::alive(agent.guardianPid()); }, eventually));
    app::Task<> refresh = agent.refresh();
    ASSERT_TRUE(agent_test::finish(refresh));
    EXPECT_FALSE(agent.running());
    EXPECT_FALSE(agent.directory());
    EXPECT_EQ(agent.message(), ManagedAgent::notRunningMessage);
}

TEST_F(ManagedAgentIdentitiesTest, TheMonitorPollsOnlyWhileObservedAndLeavesEqualListsAlone)
{
    QSignalSpy assigned(&agent, &ManagedAgent::identitiesChanged);
    agent.setObservingIdentities(true);
    ASSERT_TRUE(requestsReach(3));
    // The first poll assigned the list; the same list again is not assigned.
    EXPECT_EQ(assigned.count(), 1);
    ASSERT_EQ(agent.identities().size(), 1u);

    agent.setObservingIdentities(false);
    const int polled = fake->requests();
    // A refresh's request is the only one now.
    app::Task<> refresh = agent.refresh();
    ASSERT_TRUE(agent_test::finish(refresh));
    letIntervalsPass(10);
    EXPECT_EQ(fake->requests(), polled + 1);

    // Observed again, but locked: no monitor.
    agent.setLocked(true);
    agent.setObservingIdentities(true);
    letIntervalsPass(10);
    EXPECT_EQ(fake->requests(), polled + 1);
}

struct StaleAnswer {
    const char *name;
    std::function<void(ManagedAgent &)> change;
};

const StaleAnswer staleAnswers[] = {
    {"KeyLoadChangedTheList", [](ManagedAgent &a) { a.setIdentities({}); }},
    {"AnotherOperationIsBusy", [](ManagedAgent &a) { a.setBusy(true); }},
    {"TheAgentWasLocked", [](ManagedAgent &a) { a.setLocked(true); }},
    {"TheWindowStoppedObserving", [](ManagedAgent &a) { a.setObservingIdentities(false); }},
};

void PrintTo(const StaleAnswer &answer, std::ostream *out) { *out << answer.name; }

// One agent and one fake for each case: the fake answers one connection at a time, so a poll
// of an earlier case still on its way would be held in place of this case's own. Counted before
// the case took its count, it kept the fake waiting while this case's poll waited behind it,
// however long the case waited; counted after, the case judged the earlier poll.
class ManagedAgentStaleAnswerTest : public ManagedAgentIdentitiesTest,
                                    public testing::WithParamInterface<StaleAnswer> {};

TEST_P(ManagedAgentStaleAnswerTest, AnAnswerMadeStaleWhileItWaitedIsDiscarded)
{
    fake->setReply(identitiesReply({{7, "seven"}}));
    fake->hold();
    const int requested = fake->requests();
    const int answered = fake->answered();
    agent.setObservingIdentities(true);
    ASSERT_TRUE(requestsReach(requested + 1));
    GetParam().change(agent);
    const std::uint64_t revision = agent.identityRevision();
    // Later polls find the empty list the agent already shows.
    fake->setReply(identitiesReply({}));
    fake->release();
    ASSERT_TRUE(app_test::waitUntil([&] { return fake->answered() > answered; }, eventually));
    QCoreApplication::processEvents(); // the poll resumes with the held answer
    EXPECT_EQ(agent.identityRevision(), revision);
    EXPECT_TRUE(agent.identities().empty());
}

INSTANTIATE_TEST_SUITE_P(EachChange, ManagedAgentStaleAnswerTest, testing::ValuesIn(staleAnswers),
                         [](const testing::TestParamInfo<StaleAnswer> &info) { return info.param.name; });

TEST_F(ManagedAgentIdentitiesTest, ATeardownDiscardsAnAnswerStillOnItsWay)
{
    fake->hold();
    agent.setObservingIdentities(true);
    ASSERT_TRUE(requestsReach(1));
    agent.shutdown();
    const std::uint64_t revision = agent.identityRevision();
    fake->release();
    ASSERT_TRUE(app_test::waitUntil([&] { return fake->answered() >= 1; }, eventually));
    QCoreApplication::processEvents();
    EXPECT_EQ(agent.identityRevision(), revision);
    EXPECT_TRUE(agent.identities().empty());
}

TEST_F(ManagedAgentIdentitiesTest, TheSelectionGoesOnlyWithItsIdentity)
{
    fake->setReply(identitiesReply({{1, "one"}, {2, "two"}}));
    app::Task<> refresh = agent.refresh();
    ASSERT_TRUE(agent_test::finish(refresh));
    agent.setSelection(identityId(2));

    fake->setReply(identitiesReply({{2, "two"}, {3, "three"}}));
    agent.setObservingIdentities(true);
    ASSERT_TRUE(app_test::waitUntil(
        [&] { return agent.identities().size() == 2 && agent.identities()[1].comment() == "three"; },
        eventually));
    EXPECT_EQ(agent.selection(), identityId(2));

    fake->setReply(identitiesReply({{3, "three"}}));
    ASSERT_TRUE(app_test::waitUntil([&] { return agent.identities().size() == 1; }, eventually));
    EXPECT_EQ(agent.selection(), std::nullopt);
}

} // namespace
