/*
 * SessionLauncher on its own, over a configuration state and a window registry of the test's:
 * where a failure before the child starts is told (the configuration window, the restarted
 * window's ended session, or nowhere for a window no longer listed), and that a launched session
 * goes to the registry through its place service with the record restart needs.
 */
#include "app/application/session_launcher.h"

#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/application/window_registry.h"
#include "app/model/configuration_state.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_window_controller.h"
#include "app/window/terminal_window_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using app::TerminalSession;
using app::TerminalWindowController;

// A host with nothing to say: the registry and the launcher are what is tested.
class QuietHost : public app::TerminalWindowHost {
public:
    double fontSize() const override { return 14; }
    bool optionAsMeta() const override { return false; }
    std::size_t openWindowCount() const override { return 0; }
    bool isListed(const TerminalWindowController *) const override { return false; }
    void activate(TerminalWindowController &) override {}
    void activateWindow(const app::SessionWorkspace &) override {}
    void refreshConfigurationWindowLevel() override {}
    bool confirmReplacement(TerminalSession *, QWidget *, std::function<void()>) override { return true; }
    void removeWindow(TerminalWindowController &) override {}
    void showConfiguration(bool) override {}
    void reconnect() override {}
    void terminalResized() override {}
};

class SessionLauncherTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    app::SessionLauncher::Services services()
    {
        return {
            .launch = {
                .helperDirectory = [] { return std::filesystem::path("/nonexistent/libexec"); },
                .agentSocket = [](const kit::ConnectionProfile &,
                                  bool) -> std::optional<std::filesystem::path> {
                    throw std::runtime_error("The agent went away.");
                },
                .place =
                    [this](std::unique_ptr<TerminalSession> session, TerminalWindowController *window) {
                        ++placed;
                        registry.replace(std::move(session), window);
                    },
            },
            .showConfiguration = [this] { ++configurationShown; },
        };
    }

    app_test::ModelEnvironment environment;
    app::ConfigurationState configuration;
    QuietHost host;
    app::WindowRegistry registry{host, [](TerminalWindowController &) {}, true};
    app::SessionLauncher launcher{configuration, registry, services()};
    int placed = 0;
    int configurationShown = 0;
};

TEST_F(SessionLauncherTest, AFailureIsToldWhereItsLaunchWasAimed)
{
    enum class Target { newWindow, listedWindow, closedWindow };
    struct Case {
        const char *name;
        Target target;
        bool toConfiguration;
        bool toWindow;
    };
    const Case cases[] = {
        {"a new window", Target::newWindow, true, false},
        {"a restart", Target::listedWindow, false, true},
        {"a restart of a closed window", Target::closedWindow, false, false},
    };
    const std::string sentence = "The agent went away.";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        configuration.setConnectionError(std::nullopt);
        configurationShown = placed = 0;
        TerminalWindowController &listed =
            registry.replace(std::make_unique<TerminalSession>(kit::TerminalOptions{}), nullptr);
        TerminalWindowController stray(host, std::make_unique<TerminalSession>(kit::TerminalOptions{}));
        TerminalWindowController *restarting = c.target == Target::newWindow      ? nullptr
                                               : c.target == Target::listedWindow ? &listed
                                                                                  : &stray;
        const std::size_t windows = registry.count();

        // Through connect(), whose agent service fails after every check of the profile...
        const kit::ConnectionProfile profile("", kit::ConnectionKind::ssh, "host.example", std::nullopt, "me",
                                             "", 9600);
        EXPECT_FALSE(launcher.connect(profile, restarting));
        // ...and told directly, as a restart's own failure is.
        launcher.reportLaunchFailure(std::runtime_error(sentence), restarting);

        EXPECT_EQ(placed, 0);
        EXPECT_EQ(registry.count(), windows);
        EXPECT_EQ(configuration.connectionError(),
                  c.toConfiguration ? std::optional(sentence) : std::nullopt);
        EXPECT_EQ(configurationShown, c.toConfiguration ? 2 : 0);
        EXPECT_EQ(listed.workspace().session().state() == "Restart failed: " + sentence, c.toWindow);
        EXPECT_TRUE(stray.workspace().session().state().find("Restart failed") == std::string::npos);
    }
}

TEST_F(SessionLauncherTest, ALocalTerminalIsPlacedWithItsRecord)
{
    kit::TerminalOptions options;
    options.warnOnClose = false;
    launcher.localTerminal(options, kit::LoggingOptions{}, nullptr);
    ASSERT_EQ(placed, 1) << configuration.connectionError().value_or("");
    ASSERT_EQ(registry.count(), 1u);
    const app::SessionWorkspace &workspace = *registry.currentWorkspace();
    EXPECT_TRUE(workspace.wasLocal);
    EXPECT_EQ(workspace.localOptions, options);
    EXPECT_FALSE(workspace.profile);
    EXPECT_TRUE(workspace.session().isRunning());
    EXPECT_FALSE(launcher.canReconnect()) << "a running session is not restarted";
    EXPECT_TRUE(launcher.canDuplicateSession());
    registry.disconnectAll();
}

} // namespace
