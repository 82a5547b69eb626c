/*
 * A second AppModel built with default services beside a running one, as a verification run
 * builds it to read the saved sessions again: it sees the same sessions file, shows no window,
 * and when it goes it takes nothing of the first model's with it (the running agent and its
 * folder, the storage folder, the terminal window and its session).
 */
#include "../agent/agent_test_support.h"
#include "../model/fake_helper.h"

#include "app/agent/managed_agent.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_window_controller.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using app_test::LaunchTest;

std::size_t visibleWindows()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return static_cast<std::size_t>(
        std::ranges::count_if(widgets, [](const QWidget *widget) { return widget->isVisible(); }));
}

TEST_F(LaunchTest, ASecondModelReadsTheSameSessionsAndLeavesTheFirstAlone)
{
    app::ManagedAgent &agent = model->managedAgent();
    // The guardian beside the fake connection helper.
    ASSERT_TRUE(agent_test::startWithBuiltGuardian(agent, helper.directory())) << agent.message();
    const std::filesystem::path agentFolder = *agent.directory();
    const kit::ConnectionProfile profile = app_test::sshProfile("shared");
    model->save(profile);
    app::TerminalSession &session = app_test::showRunningSession(*model);
    const std::size_t windows = visibleWindows();
    std::filesystem::create_directories(model->storageDirectory());

    {
        app::AppModel second(app::AppModelServices{});
        EXPECT_NE(std::ranges::find(second.connections(), profile), second.connections().end());
        EXPECT_EQ(second.storageDirectory(), model->storageDirectory());
        EXPECT_TRUE(second.terminalWindows().empty());
        EXPECT_EQ(visibleWindows(), windows);
    }

    EXPECT_TRUE(agent.running());
    EXPECT_TRUE(agent.guardianRunning());
    EXPECT_TRUE(std::filesystem::exists(agentFolder / "agent.sock"));
    EXPECT_TRUE(std::filesystem::is_directory(model->storageDirectory()));
    ASSERT_EQ(model->terminalWindows().size(), 1u);
    EXPECT_EQ(&model->terminalWindows().front()->workspace().session(), &session);
    EXPECT_TRUE(session.isRunning());
    EXPECT_EQ(visibleWindows(), windows);
    session.stop();
    agent.shutdown();
}

} // namespace
