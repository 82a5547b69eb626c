/*
 * Restart and duplication through the model with the fake connection helper: a restart goes
 * into the same window and workspace, a failed one is told in that window, duplicates open new
 * windows from the record (a local terminal with its live options); and the registry's running
 * sessions, disconnect all, reuse of the current window, and the configuration window's
 * Configuration…, Cancel and return when the last window closes.
 */
#include "../model/fake_helper.h"

#include "../qt_application.h"

#include "app/session/session_workspace.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {

using app_test::LaunchTest;

kit::ConnectionProfile telnetProfile(std::optional<kit::CloseOnExit> close = kit::CloseOnExit::never)
{
    kit::ConnectionProfile profile("box", kit::ConnectionKind::telnet, "host.example",
                                   std::nullopt, "me", "", 9600);
    profile.closeOnExit = close;
    return profile;
}

TEST_F(LaunchTest, RestartReplaysTheProfileIntoTheSameWindow)
{
    EXPECT_FALSE(model->canReconnect());
    model->reconnect(); // no window: nothing
    helper.exitWith(1);
    ASSERT_TRUE(model->connect(telnetProfile()));
    app::TerminalWindowController &window = onlyWindow();
    const kit::Uuid workspaceID = window.workspace().id();
    app::TerminalSession *first = &window.workspace().session();
    ASSERT_TRUE(ended(*first));
    EXPECT_TRUE(model->canReconnect());

    helper.hold(true);
    window.restartSession(); // the footer's and the canvas's "Restart Session"
    EXPECT_EQ(&onlyWindow(), &window);
    EXPECT_EQ(window.workspace().id(), workspaceID);
    EXPECT_NE(&window.workspace().session(), first);
    EXPECT_EQ(model->session(), &window.workspace().session());
    EXPECT_TRUE(window.workspace().session().isRunning());
    EXPECT_FALSE(window.workspace().isRestarting());
    EXPECT_FALSE(model->canReconnect()) << "while it runs";
    ASSERT_TRUE(app_test::waitUntil([&] { return helper.launches().size() == 2; }, 10s));
    EXPECT_EQ(helper.launches()[0].arguments, helper.launches()[1].arguments);
    window.workspace().session().stop();
}

TEST_F(LaunchTest, AFailedRestartIsToldInItsWindow)
{
    helper.exitWith(0);
    ASSERT_TRUE(model->connect(telnetProfile()));
    app::TerminalWindowController &window = onlyWindow();
    ASSERT_TRUE(ended(window.workspace().session()));
    helper.remove();
    model->reconnect();
    EXPECT_EQ(window.workspace().session().state(),
              "Restart failed: The terminal helper is missing. Rebuild or reinstall Kestrune.");
    EXPECT_EQ(model->connectionError(), std::nullopt);
    EXPECT_TRUE(model->canReconnect()) << "it can be tried again";
}

TEST_F(LaunchTest, ALocalTerminalRestartsAndDuplicatesWithItsCurrentOptions)
{
    helper.install(helper.directory() / "shell");
    const app_test::ScopedVariable shell("SHELL", (helper.directory() / "shell").string());
    helper.hold(true);
    model->localTerminal(kit::TerminalOptions{});
    app::TerminalWindowController &window = onlyWindow();
    kit::TerminalOptions changed = window.workspace().session().options();
    changed.keepWindowOnTop = true;
    window.workspace().session().reconfigure(changed);

    ASSERT_TRUE(model->canDuplicateSession());
    ASSERT_TRUE(model->duplicateSession());
    ASSERT_EQ(model->terminalWindows().size(), 2u);
    app::TerminalWindowController &copy = *model->terminalWindows().back();
    EXPECT_EQ(model->terminalController(), &copy);
    EXPECT_TRUE(copy.workspace().session().options().keepWindowOnTop);
    EXPECT_TRUE(copy.workspace().localOptions.keepWindowOnTop);

    window.workspace().session().stop();
    ASSERT_TRUE(ended(window.workspace().session()));
    model->activate(window); // the copy's window may have become key meanwhile
    model->reconnect();
    EXPECT_TRUE(window.workspace().session().isRunning()) << window.workspace().session().state();
    EXPECT_FALSE(window.workspace().session().options().keepWindowOnTop)
        << "a restart replays the record, which a live change leaves alone here";
    model->disconnectAll();
}

TEST_F(LaunchTest, DuplicateOpensTheProfileInANewWindow)
{
    EXPECT_FALSE(model->canDuplicateSession());
    EXPECT_FALSE(model->duplicateSession());
    helper.hold(true);
    ASSERT_TRUE(model->connect(telnetProfile()));
    ASSERT_TRUE(model->duplicateSession());
    ASSERT_EQ(model->terminalWindows().size(), 2u);
    EXPECT_EQ(model->terminalWindows()[1]->workspace().profile,
              model->terminalWindows()[0]->workspace().profile);
    EXPECT_EQ(model->terminalController(), model->terminalWindows()[1].get());
    model->disconnectAll();
}

TEST_F(LaunchTest, RunningSessionsAndDisconnectAllCoverEveryWindow)
{
    helper.hold(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(model->connect(telnetProfile()));
    ASSERT_EQ(model->terminalWindows().size(), 3u);
    model->terminalWindows()[2]->workspace().session().stop();

    const std::vector<app::TerminalSession *> running = model->runningSessions();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0], &model->terminalWindows()[0]->workspace().session());
    EXPECT_EQ(running[1], &model->terminalWindows()[1]->workspace().session());
    model->disconnectAll();
    EXPECT_TRUE(model->runningSessions().empty());
    EXPECT_EQ(model->terminalWindows().size(), 3u) << "the windows stay";
}

TEST_F(LaunchTest, ReplaceInTheCurrentWindowStopsItsSession)
{
    helper.hold(true);
    ASSERT_TRUE(model->connect(telnetProfile()));
    app::TerminalWindowController &window = onlyWindow();
    QPointer<app::TerminalSession> old = &window.workspace().session();
    model->replace(std::make_unique<app::TerminalSession>(kit::TerminalOptions{}), false);
    EXPECT_EQ(&onlyWindow(), &window);
    EXPECT_NE(&window.workspace().session(), old.data());
    EXPECT_EQ(model->session(), &window.workspace().session());
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->isRunning());
    model->replace(std::make_unique<app::TerminalSession>(kit::TerminalOptions{}), true);
    EXPECT_EQ(model->terminalWindows().size(), 2u);
    EXPECT_EQ(model->terminalController(), model->terminalWindows().back().get());

    // Only the current window's workspace changes are announced as the model's.
    int announced = 0;
    QObject::connect(model.get(), &app::AppModel::objectWillChange, [&] { ++announced; });
    window.workspace().setRestarting(true);
    EXPECT_EQ(announced, 0);
    model->terminalWindows().back()->workspace().setRestarting(true);
    EXPECT_EQ(announced, 1);
}

TEST_F(LaunchTest, TheConfigurationWindowTakesTurnsWithTheTerminalWindows)
{
    int terminations = 0;
    app::AppModelServices services;
    services.helperDirectory = [folder = helper.directory()] { return folder; };
    services.terminateApplication = [&] { ++terminations; };
    model = environment.makeModel(std::move(services));
    QWidget configuration;
    model->setConfigurationWindow(&configuration);

    model->cancelConfiguration();
    EXPECT_EQ(terminations, 1) << "Cancel with no terminal window quits";

    helper.hold(true);
    ASSERT_TRUE(model->connect(telnetProfile()));
    EXPECT_FALSE(configuration.isVisible());
    model->updateDraft([](kit::ConnectionProfile &draft) { draft.host = "edited.example"; });
    model->setSavedName("box");
    model->setConnectionError("earlier");
    model->showConfiguration(false);
    EXPECT_TRUE(configuration.isVisible());
    EXPECT_EQ(model->draft().host, "edited.example");
    model->cancelConfiguration();
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(configuration.isVisible());

    model->setCategory("Terminal");
    model->showConfiguration(true);
    EXPECT_EQ(model->draft().host, "");
    EXPECT_EQ(model->savedName(), "");
    EXPECT_EQ(model->category(), "Session");
    EXPECT_EQ(model->connectionError(), std::nullopt);

    model->updateDraft([](kit::ConnectionProfile &draft) { draft.host = "kept.example"; });
    configuration.hide();
    onlyWindow().workspace().session().stop();
    ASSERT_TRUE(ended(onlyWindow().workspace().session()));
    onlyWindow().window()->close();
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_TRUE(configuration.isVisible()) << "closing the last window brings it back";
    EXPECT_EQ(model->draft().host, "kept.example");
    model->setConfigurationWindow(nullptr);
}

} // namespace
