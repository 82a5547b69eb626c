/*
 * The configuration window's level through the model with two terminal windows of the fake
 * helper: it floats while the current session of any window keeps on top, through a live Apply
 * on one window and a Restart of the other against the draft, and is normal as soon as the last
 * such window closes. It is counted hidden, as it is between two Change Settings.
 */
#include "../model/fake_helper.h"
#include "../qt_application.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"
#include "app/window/window_level.h"

#include <QWidget>

namespace {

using app::WindowLevel;
using app_test::LaunchTest;

kit::ConnectionProfile onTopProfile()
{
    kit::ConnectionProfile profile("box", kit::ConnectionKind::telnet, "host.example", std::nullopt, "me", "",
                                   9600);
    kit::TerminalOptions options;
    options.keepWindowOnTop = true;
    profile.setTerminalOptions(options);
    return profile;
}

void setDraftKeepOnTop(app::AppModel &model, bool on)
{
    model.updateDraft([on](kit::ConnectionProfile &draft) {
        kit::TerminalOptions options = draft.terminalOptions();
        options.keepWindowOnTop = on;
        draft.setTerminalOptions(options);
    });
}

WindowLevel levelOf(app::TerminalWindowController &controller)
{
    return app::windowLevel(*controller.window());
}

TEST_F(LaunchTest, TheConfigurationWindowFloatsWhileAnyWindowKeepsOnTop)
{
    QWidget configuration;
    model->setConfigurationWindow(&configuration);
    helper.hold(true);
    ASSERT_TRUE(model->connect(onTopProfile()));
    ASSERT_TRUE(model->connect(onTopProfile()));
    ASSERT_EQ(model->terminalWindows().size(), 2u);
    app::TerminalWindowController &first = *model->terminalWindows()[0];
    app::TerminalWindowController &second = *model->terminalWindows()[1];
    EXPECT_EQ(levelOf(first), WindowLevel::floating);
    EXPECT_EQ(levelOf(second), WindowLevel::floating);
    EXPECT_EQ(app::windowLevel(configuration), WindowLevel::floating);

    // A live Apply on the current (second) window lowers it alone.
    model->changeSettings();
    setDraftKeepOnTop(*model, false);
    model->applySettings();
    app_test::drainEventQueue();
    EXPECT_EQ(levelOf(second), WindowLevel::normal);
    EXPECT_EQ(levelOf(first), WindowLevel::floating);
    configuration.hide();
    EXPECT_EQ(app::windowLevel(configuration), WindowLevel::floating) << "one window still floats";

    // Restart replays the first window's own profile, whatever the draft says.
    first.workspace().session().stop();
    ASSERT_TRUE(ended(first.workspace().session()));
    setDraftKeepOnTop(*model, false);
    model->activate(first);
    model->reconnect();
    ASSERT_TRUE(first.workspace().session().isRunning());
    EXPECT_TRUE(first.workspace().session().options().keepWindowOnTop);
    EXPECT_EQ(levelOf(first), WindowLevel::floating);
    EXPECT_EQ(levelOf(second), WindowLevel::normal);
    EXPECT_EQ(app::windowLevel(configuration), WindowLevel::floating);

    // Closing the normal window changes nothing; closing the floating one releases it at once.
    for (app::TerminalWindowController *each : {&second, &first}) {
        each->workspace().session().stop();
        ASSERT_TRUE(ended(each->workspace().session()));
    }
    second.window()->close();
    ASSERT_EQ(model->terminalWindows().size(), 1u);
    EXPECT_EQ(app::windowLevel(configuration), WindowLevel::floating);
    first.window()->close();
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_EQ(app::windowLevel(configuration), WindowLevel::normal);
    model->setConfigurationWindow(nullptr);
}

} // namespace
