/*
 * TerminalWindowContent: the canvas it makes follows the model's Alt-as-Meta choice and the
 * workspace's restart state, and its context menu reaches the window's two actions.
 */
#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_window_content.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

namespace {

TEST(TerminalWindowContent, TheCanvasFollowsTheModelAndTheWorkspace)
{
    app_test::ensureApplication();
    app_test::ModelEnvironment environment;
    const auto model = environment.makeModel();
    app::SessionWorkspace workspace(std::make_unique<app::TerminalSession>(kit::TerminalOptions{}));
    int newSessions = 0, restarts = 0;
    app::TerminalWindowContent content(*model, workspace,
                                       app::FooterActions{[&] { ++newSessions; }, [&] { ++restarts; }});
    app::TerminalCanvas &canvas = *content.canvas();

    model->setOptionAsMeta(!model->optionAsMeta());
    EXPECT_EQ(canvas.optionAsMeta, model->optionAsMeta());

    EXPECT_FALSE(canvas.canRestart); // nothing records how the session was made
    workspace.wasLocal = true;
    workspace.session().reportRestartFailure("The helper is missing.");
    EXPECT_TRUE(canvas.canRestart);

    const std::unique_ptr<QMenu> menu = canvas.makeContextMenu();
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 7);
    ASSERT_TRUE(items[6]->isEnabled());
    items[6]->trigger();
    items[5]->trigger();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(newSessions, 1);

    workspace.setRestarting(true);
    EXPECT_FALSE(canvas.canRestart);
}

} // namespace
