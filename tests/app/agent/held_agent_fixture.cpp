/*
 * The held agent's fixture (held_agent_fixture.h).
 */
#include "held_agent_fixture.h"

#include "../qt_application.h"

namespace agent_test {

void HeldAgentFixture::SetUpTestSuite() { app_test::ensureApplication(); }

void HeldAgentFixture::startServing(HeldAgent::Bytes reply)
{
    app::Task<> start = agent.start();
    ASSERT_TRUE(agent.directory());
    folder = *agent.directory();
    // Served before the start's wait ends, so the start finds its socket.
    fake = std::make_unique<HeldAgent>(folder / "agent.sock", std::move(reply));
    ASSERT_TRUE(finish(start));
    ASSERT_TRUE(agent.running()) << agent.message();
}

void HeldAgentFixture::TearDown()
{
    agent.shutdown();
    fake.reset();
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

} // namespace agent_test
