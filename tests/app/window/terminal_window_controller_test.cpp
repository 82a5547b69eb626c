/*
 * TerminalWindowController in a model of its own: the window it builds, the title and window
 * level following the session, the event-log window, taskbar attention on bells, the SSH
 * prompts shown on the window and answered once when it closes or gets a new session, and the
 * close question for a running session.
 */
#include "../model/model_environment.h"
#include "prompt_test_support.h"

#include "app/canvas/session_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "app/eventlog/event_log_window.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_content.h"
#include "app/window/terminal_window_controller.h"
#include "app/window/window_level.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWindow>

using namespace std::chrono_literals;

namespace {

using app::TerminalWindowController;
using app::WindowLevel;
using kit::ApplicationMessage;

std::unique_ptr<app::TerminalSession> runningSession(kit::TerminalOptions options = {})
{
    auto session = std::make_unique<app::TerminalSession>(std::move(options));
    session->launch(app_test::launchRequest("/bin/sleep", {"60"}), {});
    return session;
}

// Lets the controller's deferred reactions run.
void settle() { app_test::drainEventQueue(); }

class WindowControllerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    // A controller listed in the model, its window shown.
    TerminalWindowController &open(std::unique_ptr<app::TerminalSession> session)
    {
        auto &controller =
            model->addTerminalWindow(std::make_unique<TerminalWindowController>(*model, std::move(session)));
        controller.window()->show();
        return controller;
    }

    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model = environment.makeModel();
};

TEST(WindowControllerLayout, CascadeRestartsAfterEightWindows)
{
    const std::vector<std::pair<std::size_t, int>> cases = {{0, 0}, {1, 24}, {7, 168}, {8, 0}, {9, 24}};
    for (const auto &[open, offset] : cases)
        EXPECT_EQ(TerminalWindowController::cascadeOffset(open), QPoint(offset, offset)) << open;
}

TEST_F(WindowControllerTest, TheWindowHoldsTheCanvasAboveAnEmptyFooter)
{
    TerminalWindowController &controller = open(runningSession());
    app::TerminalHostWindow &window = *controller.window();
    EXPECT_EQ(window.objectName(), "terminal");
    EXPECT_EQ(window.size(), QSize(900, 600));
    EXPECT_EQ(window.minimumSize(), QSize(480, 320));
    ASSERT_NE(controller.content().canvas(), nullptr);
    EXPECT_EQ(window.terminalCanvas, controller.content().canvas());
    settle();
    EXPECT_EQ(controller.content().footer()->height(), 0);
    EXPECT_EQ(controller.content().canvas()->height(), window.height());
}

TEST_F(WindowControllerTest, TheTitleFollowsTheSessionAndShowsMarkersLiterally)
{
    TerminalWindowController &controller = open(runningSession());
    app::TerminalSession &session = controller.workspace().session();
    const std::vector<std::pair<std::string, QString>> cases = {
        {"build", QStringLiteral("build \u2014 Kestrune")},
        {"edit [*] file", QStringLiteral("edit [*] file \u2014 Kestrune")},
    };
    for (const auto &[remote, shown] : cases) {
        session.feed("\x1b]2;" + remote + "\x07");
        session.tick();
        EXPECT_TRUE(
            app_test::waitUntil([&] { return controller.window()->windowHandle()->title() == shown; }, 2s))
            << controller.window()->windowHandle()->title().toStdString();
    }
}

TEST_F(WindowControllerTest, KeepOnTopFloatsTheWindowItsLogAndTheConfigurationWindow)
{
    QWidget configuration;
    configuration.show();
    model->setConfigurationWindow(&configuration);
    TerminalWindowController &controller = open(runningSession());
    controller.showEventLog();
    EXPECT_FALSE(controller.refreshWindowLevel());
    EXPECT_EQ(app::windowLevel(*controller.window()), WindowLevel::normal);

    kit::TerminalOptions options = controller.workspace().session().options();
    options.keepWindowOnTop = true;
    controller.workspace().session().reconfigure(options);
    settle();
    EXPECT_EQ(app::windowLevel(*controller.window()), WindowLevel::floating);
    EXPECT_EQ(app::windowLevel(controller.eventLogController()->window()), WindowLevel::floating);
    EXPECT_EQ(app::windowLevel(configuration), WindowLevel::floating);
    EXPECT_FALSE(controller.refreshWindowLevel());

    QWidget later;
    later.show();
    model->setConfigurationWindow(&later); // a configuration window opened afterwards
    EXPECT_EQ(app::windowLevel(later), WindowLevel::floating);
    model->setConfigurationWindow(nullptr);
}

TEST_F(WindowControllerTest, TheEventLogIsReusedAndGoesWithItsSession)
{
    TerminalWindowController &controller = open(runningSession());
    controller.showEventLog();
    app::EventLogWindowController *first = controller.eventLogController();
    ASSERT_NE(first, nullptr);
    controller.showEventLog();
    EXPECT_EQ(controller.eventLogController(), first);

    const std::unique_ptr<app::TerminalSession> old = controller.workspace().replaceSession(runningSession());
    controller.observeSession();
    EXPECT_EQ(controller.eventLogController(), nullptr);
    controller.showEventLog();
    ASSERT_NE(controller.eventLogController(), nullptr);
    EXPECT_EQ(&controller.eventLogController()->session(), &controller.workspace().session());
    EXPECT_NE(controller.content().canvas(), nullptr);
    EXPECT_EQ(controller.content().canvas()->source().session(), &controller.workspace().session());
}

TEST_F(WindowControllerTest, BellsAskForAttentionOnceWhileTheApplicationIsInactive)
{
    kit::TerminalOptions options;
    options.dockBounceOnBell = true;
    options.warnOnClose = false;
    TerminalWindowController &controller = open(runningSession(options));
    bool active = false;
    int requests = 0;
    std::vector<int> withdrawn;
    controller.applicationIsActive = [&] { return active; };
    controller.requestBellAttention = [&] { return ++requests; };
    controller.cancelBellAttention = [&](int request) { withdrawn.push_back(request); };
    app::TerminalSession &session = controller.workspace().session();
    const auto bell = [&] {
        session.feed("\x07");
        session.tick();
        settle();
    };
    settle(); // the window's own activation on showing is over

    bell();
    bell();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(controller.bellAttentionRequest(), 1);
    controller.windowDidBecomeKey();
    EXPECT_EQ(withdrawn, std::vector<int>{1});
    EXPECT_FALSE(controller.bellAttentionRequest().has_value());

    active = true;
    bell();
    EXPECT_EQ(requests, 1);

    active = false;
    bell();
    EXPECT_EQ(requests, 2);
    controller.window()->close();
    EXPECT_EQ(withdrawn, (std::vector<int>{1, 2}));
}

TEST_F(WindowControllerTest, AWindowTheModelDoesNotListMakesNoRequest)
{
    kit::TerminalOptions options;
    options.dockBounceOnBell = true;
    TerminalWindowController controller(*model, runningSession(options));
    int requests = 0;
    controller.applicationIsActive = [] { return false; };
    controller.requestBellAttention = [&] { return ++requests; };
    controller.workspace().session().feed("\x07");
    controller.workspace().session().tick();
    settle();
    EXPECT_EQ(requests, 0);
}

kit::TerminalOptions closesWithoutAsking()
{
    kit::TerminalOptions options;
    options.warnOnClose = false;
    return options;
}

struct ControllerPrompts : WindowControllerTest {
    app_test::PromptSession prompts{app_test::sshPermissions(), std::nullopt, closesWithoutAsking()};

    TerminalWindowController &openPrompts()
    {
        TerminalWindowController &controller = open(std::move(prompts.session));
        prompts.session = nullptr;
        return controller;
    }
    void send(TerminalWindowController &controller, kit::HelperMessage::Value value)
    {
        prompts.helper->send(kit::HelperMessage{std::move(value)});
        controller.workspace().session().nativeRequests().tick();
        settle();
    }
};

TEST_F(ControllerPrompts, ARequestIsAskedOnTheWindowAndClosingAnswersItOnce)
{
    TerminalWindowController &controller = openPrompts();
    send(controller, app_test::authenticationRequest(1));
    ASSERT_NE(controller.authenticationPrompts().alert(), nullptr);
    EXPECT_EQ(controller.authenticationPrompts().alert()->parentWidget(), controller.window());
    app::TerminalSession *session = &controller.workspace().session();

    controller.window()->close();
    const std::vector<ApplicationMessage> answers = prompts.answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (ApplicationMessage{ApplicationMessage::AuthenticationAnswers{1, std::nullopt}}));
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_FALSE(session->nativeRequests().channelOpen());
    settle();
    EXPECT_TRUE(prompts.answers().empty());
}

TEST_F(ControllerPrompts, ARequestWaitsForAnotherSheetAndANewSessionWithdrawsIt)
{
    TerminalWindowController &controller = openPrompts();
    auto *other = new QDialog(controller.window());
    other->setWindowModality(Qt::WindowModal);
    other->open();
    send(controller, app_test::hostKeyRequest(1));
    EXPECT_EQ(controller.verificationPrompts().alert(), nullptr);
    delete other; // the sheet's end lets the waiting request in
    settle();
    ASSERT_NE(controller.verificationPrompts().alert(), nullptr);

    const std::unique_ptr<app::TerminalSession> old = controller.workspace().replaceSession(runningSession());
    controller.observeSession();
    EXPECT_EQ(controller.verificationPrompts().alert(), nullptr);
    EXPECT_EQ(prompts.answers(), (std::vector<ApplicationMessage>{{ApplicationMessage::HostKeyDecision{
                                     1, kit::SSHHostKeyDecision::cancel}}}));
}

TEST_F(WindowControllerTest, ClosingARunningSessionThatWarnsAsksFirst)
{
    TerminalWindowController &controller = open(runningSession());
    QPointer<app::TerminalHostWindow> window = controller.window();
    window->close();
    auto *question = qobject_cast<app::PromptSheet *>(app::attachedSheet(window));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->message(), "Disconnect the current session?");
    EXPECT_EQ(question->informativeText(), "Commands in this session may stop when it disconnects.");
    question->buttons()[1]->click(); // Cancel
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(model->terminalWindows().size(), 1u);
    EXPECT_TRUE(controller.workspace().session().isRunning());

    window->close();
    question = qobject_cast<app::PromptSheet *>(app::attachedSheet(window));
    ASSERT_NE(question, nullptr);
    question->buttons()[0]->click(); // Disconnect and Continue
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_TRUE(app_test::waitUntil([&] { return window.isNull(); }, 2s));
}

TEST_F(WindowControllerTest, WithoutTheWarningOrARunningSessionTheWindowClosesAtOnce)
{
    kit::TerminalOptions quiet;
    quiet.warnOnClose = false;
    TerminalWindowController &first = open(runningSession(quiet));
    TerminalWindowController &second = open(std::make_unique<app::TerminalSession>(kit::TerminalOptions{}));
    model->activate(second);
    EXPECT_EQ(model->terminalController(), &second);
    second.window()->close();
    ASSERT_EQ(model->terminalWindows().size(), 1u);
    EXPECT_EQ(model->terminalController(), &first);
    first.window()->close();
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_EQ(model->terminalController(), nullptr);
}

} // namespace
