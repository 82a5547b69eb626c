/*
 * WindowRegistry on its own, under a small host that forwards to it: which window is current
 * after sessions are placed, windows activated and closed; whose workspace changes are
 * announced; and when the close question is asked.
 */
#include "app/application/window_registry.h"

#include "../qt_application.h"
#include "../session/session_test_support.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"
#include "app/window/terminal_window_host.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <vector>

namespace {

using app::TerminalSession;
using app::TerminalWindowController;

// What a window asks of its host goes to the registry; closing records what remove() said.
class RegistryHost : public app::TerminalWindowHost {
public:
    explicit RegistryHost(bool quietClose = true)
        : registry(
              *this, [this](TerminalWindowController &c) { presented.push_back(&c); }, quietClose)
    {
    }

    double fontSize() const override { return 14; }
    bool optionAsMeta() const override { return false; }
    std::size_t openWindowCount() const override { return registry.count(); }
    bool isListed(const TerminalWindowController *c) const override { return registry.isListed(c); }
    void activate(TerminalWindowController &c) override { registry.activate(c); }
    void activateWindow(const app::SessionWorkspace &w) override { registry.activateWindow(w); }
    void refreshConfigurationWindowLevel() override { registry.refreshConfigurationWindowLevel(); }
    bool confirmReplacement(TerminalSession *s, QWidget *w, std::function<void()> c) override
    {
        return registry.confirmReplacement(s, w, std::move(c));
    }
    void removeWindow(TerminalWindowController &c) override { noneLeft = registry.remove(c); }
    void showConfiguration(bool) override {}
    void reconnect() override {}
    void terminalResized() override {}

    // Places `count` idle sessions, each in a new window.
    std::vector<TerminalWindowController *> open(int count)
    {
        std::vector<TerminalWindowController *> windows;
        for (int i = 0; i < count; ++i)
            windows.push_back(&registry.replace(idleSession(), nullptr));
        return windows;
    }

    static std::unique_ptr<TerminalSession> idleSession(kit::TerminalOptions options = {})
    {
        return std::make_unique<TerminalSession>(std::move(options));
    }

    app::WindowRegistry registry;
    std::vector<TerminalWindowController *> presented;
    std::optional<bool> noneLeft;
};

class WindowRegistryTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
};

TEST_F(WindowRegistryTest, APlacedSessionMakesItsWindowCurrentAndPresentsIt)
{
    RegistryHost host;
    QSignalSpy sessionChanges(&host.registry, &app::WindowRegistry::sessionChanged);
    const auto windows = host.open(2);
    EXPECT_EQ(host.registry.count(), 2u);
    EXPECT_EQ(host.presented, windows);
    EXPECT_EQ(host.registry.current(), windows[1]);
    EXPECT_EQ(host.registry.session(), &windows[1]->workspace().session());
    EXPECT_EQ(sessionChanges.count(), 2);

    // Into an existing window: same window, the new session current, the old one gone later.
    auto replacement = RegistryHost::idleSession();
    TerminalSession *next = replacement.get();
    EXPECT_EQ(&host.registry.replace(std::move(replacement), windows[0]), windows[0]);
    EXPECT_EQ(host.registry.count(), 2u);
    EXPECT_EQ(host.registry.current(), windows[0]);
    EXPECT_EQ(host.registry.session(), next);
    EXPECT_EQ(host.registry.windowShowing(*next), windows[0]);
}

TEST_F(WindowRegistryTest, OnlyListedWindowsBecomeCurrent)
{
    RegistryHost host;
    const auto windows = host.open(3);

    host.registry.activateWindow(windows[0]->workspace());
    EXPECT_EQ(host.registry.current(), windows[0]);

    TerminalWindowController stray(host, RegistryHost::idleSession());
    host.registry.activate(stray);
    host.registry.activateWindow(stray.workspace());
    EXPECT_EQ(host.registry.current(), windows[0]);
    EXPECT_FALSE(host.registry.isListed(&stray));
    EXPECT_EQ(host.registry.windowShowing(stray.workspace().session()), nullptr);
}

TEST_F(WindowRegistryTest, ClosingAWindowLeavesTheRightOneCurrent)
{
    struct Case {
        int open;
        int current;
        int closed;
        int currentAfter; // -1: none
        bool noneLeft;
    };
    const Case cases[] = {
        {3, 0, 1, 0, false}, // another window closes: the current one stays
        {3, 1, 1, 2, false}, // the current one closes: the last one left takes over
        {3, 2, 2, 1, false}, {2, 1, 0, 1, false},
        {1, 0, 0, -1, true}, // the only window: nothing is current, the caller shows configuration
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.open << " open, current " << c.current << ", close " << c.closed);
        RegistryHost host;
        const auto windows = host.open(c.open);
        host.registry.activate(*windows[c.current]);
        host.removeWindow(*windows[c.closed]);

        EXPECT_EQ(host.noneLeft, c.noneLeft);
        EXPECT_EQ(host.registry.count(), std::size_t(c.open - 1));
        EXPECT_FALSE(host.registry.isListed(windows[c.closed]));
        TerminalWindowController *expected = c.currentAfter < 0 ? nullptr : windows[c.currentAfter];
        EXPECT_EQ(host.registry.current(), expected);
        EXPECT_EQ(host.registry.session(), expected ? &expected->workspace().session() : nullptr);
        app_test::drainEventQueue(); // deferred deletes
    }
}

TEST_F(WindowRegistryTest, AClosedWindowGoesWithTheRegistryWhenItIsNotDeletedBefore)
{
    QPointer<TerminalWindowController> closed;
    {
        RegistryHost host;
        const auto windows = host.open(2);
        closed = windows[0];
        host.removeWindow(*windows[0]);
        EXPECT_FALSE(closed.isNull()); // still inside its close notice
    }
    EXPECT_TRUE(closed.isNull());
}

TEST_F(WindowRegistryTest, ClosingAnUnlistedWindowStopsItsSessionAndChangesNothing)
{
    RegistryHost host;
    const auto windows = host.open(1);
    auto session = std::make_unique<TerminalSession>(kit::TerminalOptions{});
    session->launch(app_test::launchRequest("/bin/sleep", {"60"}), {});
    TerminalWindowController stray(host, std::move(session));
    ASSERT_TRUE(stray.workspace().session().isRunning());

    host.removeWindow(stray);
    EXPECT_EQ(host.noneLeft, false);
    EXPECT_FALSE(stray.workspace().session().isRunning());
    EXPECT_EQ(host.registry.current(), windows[0]);
}

TEST_F(WindowRegistryTest, OnlyTheCurrentWorkspaceIsReannounced)
{
    RegistryHost host;
    const auto windows = host.open(2);
    QSignalSpy changes(&host.registry, &app::WindowRegistry::objectWillChange);

    windows[0]->workspace().setRestarting(true);
    EXPECT_EQ(changes.count(), 0);
    windows[1]->workspace().setRestarting(true);
    EXPECT_GT(changes.count(), 0);

    host.registry.activate(*windows[0]);
    changes.clear();
    windows[1]->workspace().setRestarting(false);
    EXPECT_EQ(changes.count(), 0);
    windows[0]->workspace().setRestarting(false);
    EXPECT_GT(changes.count(), 0);
}

TEST_F(WindowRegistryTest, TheCloseQuestionIsAskedOnlyForARunningSessionThatWarns)
{
    struct Case {
        const char *name;
        bool running;
        bool warnOnClose;
        bool quietClose;
        bool asks;
    };
    const Case cases[] = {
        {"ended session", false, true, false, false},
        {"no warning", true, false, false, false},
        {"verification run", true, true, true, false},
        {"running and warning", true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegistryHost host(c.quietClose);
        kit::TerminalOptions options;
        options.warnOnClose = c.warnOnClose;
        auto session = std::make_unique<TerminalSession>(options);
        if (c.running)
            session->launch(app_test::launchRequest("/bin/sleep", {"60"}), {});
        TerminalWindowController &window = host.registry.replace(std::move(session), nullptr);
        window.window()->show();

        bool confirmed = false;
        const bool answer = host.registry.confirmReplacement(&window.workspace().session(), window.window(),
                                                             [&] { confirmed = true; });
        EXPECT_EQ(answer, !c.asks);
        auto *question = qobject_cast<app::PromptSheet *>(app::attachedSheet(window.window()));
        EXPECT_EQ(question != nullptr, c.asks);
        EXPECT_FALSE(confirmed);
        if (question) {
            question->buttons()[0]->click(); // Disconnect and Continue
            EXPECT_TRUE(confirmed);
        }
        window.workspace().session().stop();
    }
    EXPECT_TRUE(RegistryHost().registry.confirmReplacement(nullptr, nullptr, {}));
}

} // namespace
