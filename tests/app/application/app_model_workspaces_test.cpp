/*
 * Restart and duplication through the model with the fake connection helper: a restart goes
 * into the same window and workspace, a failed one is told in that window, duplicates open new
 * windows from the record (a local terminal with its live options); every way a session ends
 * leaving a restart in the footer, the canvas and the menu; and the registry's running
 * sessions, disconnect all, reuse of the current window, and the configuration window's
 * Configuration…, Cancel and return when the last window closes.
 */
#include "../model/fake_helper.h"
#include "../session/session_test_support.h"

#include "../qt_application.h"

#include "app/session/session_workspace.h"
#include "app/window/terminal_host_window.h"
#include "app/canvas/terminal_canvas.h"
#include "app/window/terminal_window_content.h"
#include "app/window/terminal_window_controller.h"
#include "app/window/terminal_window_footer.h"
#include "../../shared/test_paths.h"
#include "../../helpers/support/port_registry.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

using app_test::LaunchTest;

kit::ConnectionProfile telnetProfile(std::optional<kit::CloseOnExit> close = kit::CloseOnExit::never)
{
    kit::ConnectionProfile profile("box", kit::ConnectionKind::telnet, "host.example", std::nullopt, "me", "",
                                   9600);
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

// The window footer's state row, its "Restart Session", the canvas's context-menu item and the
// Session menu's item (which reads the model's current window) all follow the workspace.
void expectEndedAndRestartable(const app::TerminalWindowController &window, app::AppModel &model,
                               const std::string &state)
{
    const app::TerminalWindowFooter &footer = *window.content().footer();
    using Row = app::TerminalWindowFooter::Row;
    EXPECT_FALSE(footer.row(Row::state)->isHidden());
    EXPECT_EQ(footer.text(Row::state)->text().toStdString(), state);
    EXPECT_TRUE(footer.restartButton()->isEnabled());
    EXPECT_TRUE(window.content().canvas()->canRestart);
    EXPECT_TRUE(model.canReconnect());
}

TEST_F(LaunchTest, EveryWayASessionEndsLeavesItsStateAndARestartThatWorksInAllThreePlaces)
{
    using Window = app::TerminalWindowController;
    kit::ConnectionProfile ssh("box", kit::ConnectionKind::ssh, "host.example", std::nullopt, "me", "", 9600);
    ssh.closeOnExit = kit::CloseOnExit::never;
    // A registry port this process holds: nothing listens there.
    kit::ConnectionProfile raw("raw", kit::ConnectionKind::raw, "127.0.0.1", sshtest::freePort(), "", "",
                               9600);
    raw.closeOnExit = kit::CloseOnExit::never;
    const std::string report = (environment.root() / "fake-report").string();
    // The helper answers the prompt's reply, then ends as a refused login or question does.
    const auto askingHelper = [&](kit::HelperMessage::Value request) {
        return std::vector<std::string>{"/usr/bin/python3",
                                        app_test::fakeHelper,
                                        report,
                                        app_test::sendStep(std::move(request)),
                                        "reply",
                                        "exit:1"};
    };
    const auto whenAsked = [](auto answer) {
        return [answer](Window &window) {
            app::NativeHelperRequests &requests = window.workspace().session().nativeRequests();
            ASSERT_TRUE(app_test::waitUntil([&] { return answer(requests); }, 10s));
        };
    };
    struct Way {
        const char *name;
        kit::ConnectionProfile profile;
        std::vector<std::string> helper; // empty: the plain fake, held until the end step
        std::function<void(Window &)> end;
        std::string state;
        std::function<void(Window &)> restart;
    } ways[] = {
        {"disconnect",
         telnetProfile(),
         {},
         [](Window &w) { w.disconnectSession(); },
         "Disconnected",
         [](Window &w) { w.content().footer()->restartButton()->click(); }},
        {"the child exits",
         telnetProfile(),
         {"/bin/sh", "-c", "exit 0"},
         nullptr,
         "Session ended",
         [](Window &w) { w.content().canvas()->restartSession(); }},
        {"refused connection",
         raw,
         {test_support::binaryDir() + "/libexec/kestrune/trelk"},
         nullptr,
         "Session ended (1)",
         [this](Window &) { model->reconnect(); }},
        {"failed authentication", ssh, askingHelper(app_test::authenticationRequest(1)),
         whenAsked([](app::NativeHelperRequests &r) {
             const std::vector<std::string> password{"wrong"};
             return r.authenticationRequest() &&
                    r.respondToAuthentication(r.authenticationRequest()->id, password);
         }),
         "Session ended (1)", [](Window &w) { w.content().footer()->restartButton()->click(); }},
        {"cancelled host-key question", ssh, askingHelper(app_test::hostKeyRequest(1)),
         whenAsked([](app::NativeHelperRequests &r) {
             return r.hostKeyRequest() &&
                    r.respondToHostKey(r.hostKeyRequest()->id, kit::SSHHostKeyDecision::cancel);
         }),
         "Session ended (1)", [](Window &w) { w.content().canvas()->restartSession(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        helper.hold(way.helper.empty());
        if (!way.helper.empty())
            helper.continueWith(way.helper);
        const std::size_t launches = helper.launches().size();
        ASSERT_TRUE(model->connect(way.profile));
        Window &window = *model->terminalWindows().back();
        // Ended before the fake has recorded its start, the session would count one start short.
        ASSERT_TRUE(app_test::waitUntil([&] { return helper.launches().size() == launches + 1; }, 10s));
        if (way.end)
            way.end(window);
        ASSERT_TRUE(ended(window.workspace().session()));
        expectEndedAndRestartable(window, *model, way.state);

        app::TerminalSession *first = &window.workspace().session();
        way.restart(window);
        EXPECT_NE(&window.workspace().session(), first);
        EXPECT_TRUE(app_test::waitUntil([&] { return helper.launches().size() == launches + 2; }, 10s));
        window.workspace().session().stop();
        ASSERT_TRUE(ended(window.workspace().session()));
        window.window()->close();
    }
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
