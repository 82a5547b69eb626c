/*
 * Quitting through AppDelegate with a model of its own: when the question is asked and with what
 * count, a cancelled quit that leaves everything running, and a confirmed one that stops every
 * session and reaps every child, also one that ignores the hang-up; and the quit-time stop on
 * its own, which never leaves a child behind.
 */
#include "../model/model_environment.h"
#include "../../shared/process_gone.h"
#include "../qt_application.h"
#include "../session/session_test_support.h"
#include "../agent/agent_test_support.h"

#include "app/agent/managed_agent.h"
#include "app/session/session_workspace.h"
#include "app/session/session_shutdown.h"
#include "app/application/app_delegate.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_window_controller.h"

#include <tidewell/kx.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <cerrno>
#include <csignal>

using namespace std::chrono_literals;

namespace {

// A child that ends on the hang-up, and one that ignores it.
std::unique_ptr<app::TerminalSession> runningSession(bool warnOnClose, bool ignoresHangUp = false)
{
    kit::TerminalOptions options;
    options.warnOnClose = warnOnClose;
    auto session = std::make_unique<app::TerminalSession>(std::move(options));
    session->launch(
        ignoresHangUp ? app_test::launchRequest("/bin/sh", {"-c", "trap '' HUP; echo trapped; exec sleep 60"})
                      : app_test::launchRequest("/bin/sleep", {"60"}),
        {});
    // The hang-up must find the trap set.
    if (ignoresHangUp) {
        EXPECT_TRUE(app_test::waitUntil(
            [&] {
                return std::string(kx_terminal_copy(session->engine(), 1)).find("trapped") !=
                       std::string::npos;
            },
            10s));
    }
    return session;
}

// True once the pid names no process, not even one waiting to be reaped.
class AppDelegateTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override
    {
        delegate.confirmQuit = [this](int running, std::function<void(bool)> answer) {
            asked.push_back(running);
            pendingAnswer = std::move(answer);
        };
        delegate.terminate = [this] { ++terminated; };
    }

    app::TerminalSession &open(app::AppModel &target, std::unique_ptr<app::TerminalSession> session)
    {
        auto &controller = target.addTerminalWindow(
            std::make_unique<app::TerminalWindowController>(target, std::move(session)));
        return controller.workspace().session();
    }

    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model = environment.makeModel();
    app::AppDelegate delegate;
    std::vector<int> asked;
    std::function<void(bool)> pendingAnswer;
    int terminated = 0;
};

TEST_F(AppDelegateTest, QuitsAtOnceWhenNothingWarns)
{
    // Before the configuration window first showed, the delegate has no model.
    delegate.requestQuit();
    EXPECT_EQ(terminated, 1);

    delegate.model = model.get();
    delegate.requestQuit();
    EXPECT_EQ(terminated, 2) << "no terminal window";

    app::TerminalSession &quiet = open(*model, runningSession(false));
    app::TerminalSession &ended = open(*model, runningSession(true));
    ended.stop();
    const pid_t child = quiet.processID();
    delegate.requestQuit();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(terminated, 3);
    EXPECT_FALSE(quiet.isRunning());
    EXPECT_TRUE(test_support::processGone(child));
}

TEST_F(AppDelegateTest, AsksOnceCountingEveryRunningSession)
{
    delegate.model = model.get();
    app::TerminalSession &quiet = open(*model, runningSession(false));
    app::TerminalSession &warning = open(*model, runningSession(true));
    app::TerminalSession &ended = open(*model, runningSession(true));
    ended.stop();

    delegate.requestQuit();
    delegate.requestQuit(); // while the question is open
    ASSERT_EQ(asked, std::vector<int>{2});
    pendingAnswer(false);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(quiet.isRunning());
    EXPECT_TRUE(warning.isRunning());

    const pid_t children[] = {quiet.processID(), warning.processID()};
    delegate.requestQuit();
    ASSERT_EQ(asked, (std::vector<int>{2, 2}));
    pendingAnswer(true);
    EXPECT_EQ(terminated, 1);
    for (pid_t child : children)
        EXPECT_TRUE(test_support::processGone(child));
}

TEST_F(AppDelegateTest, AVerificationRunNeverAsks)
{
    app_test::ModelEnvironment verification{app_test::ModelEnvironment::Store::appStore};
    auto testModel = verification.makeModel();
    ASSERT_TRUE(testModel->isTest());
    delegate.model = testModel.get();
    open(*testModel, runningSession(true));
    delegate.requestQuit();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(terminated, 1);
}

TEST_F(AppDelegateTest, TheAlertNamesTheCountAndCancelKeepsSessions)
{
    app::AppDelegate plain;
    plain.terminate = [this] { ++terminated; };
    plain.model = model.get();
    app::TerminalSession &first = open(*model, runningSession(true));
    open(*model, runningSession(false));
    plain.requestQuit();

    app::PromptSheet *alert = nullptr;
    ASSERT_TRUE(app_test::waitUntil(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *sheet = qobject_cast<app::PromptSheet *>(widget); sheet && sheet->isVisible())
                    alert = sheet;
            return alert != nullptr;
        },
        2s));
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(alert->message(), "Disconnect and quit Kestrune?");
    EXPECT_EQ(alert->informativeText(), "2 active session(s) will close. Commands still running may stop.");
    ASSERT_EQ(alert->buttons().size(), 2u);
    EXPECT_EQ(alert->buttons()[0]->text(), "Disconnect and Quit");
    EXPECT_TRUE(alert->buttons()[0]->isDefault());
    alert->buttons()[1]->click();
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(first.isRunning());
    EXPECT_FALSE(plain.isAskingToQuit());
}

TEST(SessionShutdown, ChildrenThatIgnoreTheHangUpAreKilledAfterTheGracePeriod)
{
    app_test::ensureApplication();
    auto polite = runningSession(false);
    auto stubborn = runningSession(false, true);
    const pid_t children[] = {polite->processID(), stubborn->processID()};

    std::vector<app::TerminalSession *> sessions = {polite.get(), stubborn.get()};
    const auto start = std::chrono::steady_clock::now();
    app::stopAndReapSessions(sessions, 300ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "the stubborn child had its time";
    for (pid_t child : children)
        EXPECT_TRUE(test_support::processGone(child)) << child;
    EXPECT_FALSE(stubborn->hasChildProcess() && stubborn->processID() > 0);
}

TEST(SessionShutdown, ChildrenThatEndDoNotWaitForTheWholeGracePeriod)
{
    app_test::ensureApplication();
    auto polite = runningSession(false);
    const pid_t child = polite->processID();
    std::vector<app::TerminalSession *> sessions = {polite.get()};
    const auto start = std::chrono::steady_clock::now();
    app::stopAndReapSessions(sessions, 20s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(test_support::processGone(child));
}

TEST_F(AppDelegateTest, QuittingShutsThePrivateAgentDownWithOrWithoutWindows)
{
    delegate.model = model.get();
    for (const bool withWindow : {false, true}) {
        app::ManagedAgent &agent = model->managedAgent();
        app::Task<> start = agent.start();
        ASSERT_TRUE(agent_test::finish(start));
        ASSERT_TRUE(agent.running()) << agent.message();
        const std::filesystem::path folder = *agent.directory();
        const pid_t guardian = agent.guardianPid();
        if (withWindow)
            open(*model, runningSession(false));
        delegate.requestQuit();
        EXPECT_EQ(terminated, withWindow ? 2 : 1);
        EXPECT_FALSE(agent.running());
        EXPECT_TRUE(app_test::waitUntil([&] { return !agent_test::alive(guardian); }, 10s));
        EXPECT_TRUE(app_test::waitUntil([&] { return !std::filesystem::exists(folder); }, 10s));
    }
}

} // namespace
