/*
 * TerminalWindowContent: the canvas it makes follows the model's Alt-as-Meta choice and the
 * workspace's restart state, and its context menu reaches the window's two actions; the footer
 * under it, on the black behind the canvas, draws its rows in the window's colours in both
 * appearances.
 */
#include "../model/model_environment.h"
#include "../qt_application.h"
#include "../session/session_test_support.h"
#include "../text_contrast.h"

#include "app/appearance/appearance.h"
#include "app/ui/text_styles.h"

#include "app/canvas/terminal_canvas.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/window/terminal_window_content.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include <algorithm>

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
    emit menu->aboutToShow();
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

using Row = app::TerminalWindowFooter::Row;

// The footer as it is drawn under the canvas: each shown row on the window's background, its
// text in the colour the row gives it, the state row's buttons readable.
void expectFooterColours(app::TerminalWindowContent &content, const std::vector<std::pair<Row, QColor>> &rows,
                         const std::string &pass)
{
    QCoreApplication::processEvents();
    const app::TerminalWindowFooter &footer = *content.footer();
    const QImage image = app_test::rendered(&content);
    const QColor window = QApplication::palette().color(QPalette::Window);
    for (const auto &[row, ink] : rows) {
        ASSERT_TRUE(footer.row(row)->isVisible()) << pass;
        const QWidget *shown = footer.row(row);
        const QRect rowArea(shown->mapTo(&content, QPoint(0, 0)), shown->size());
        EXPECT_EQ(app_test::inkOnGround(image, rowArea).ground, window) << pass << " row " << int(row);
        const app_test::InkOnGround text =
            app_test::inkOnGround(image, app_test::textArea(footer.text(row), &content));
        EXPECT_EQ(text.ground, window) << pass << " row " << int(row);
        // Glyphs may not cover a pixel whole: the ink comes within a few steps of the colour.
        const int off =
            std::max({std::abs(text.ink.red() - ink.red()), std::abs(text.ink.green() - ink.green()),
                      std::abs(text.ink.blue() - ink.blue())});
        EXPECT_LE(off, 16) << pass << " row " << int(row) << ": " << text.ink.name().toStdString();
    }
}

TEST(TerminalWindowContent, TheFooterDrawsInTheWindowColoursInBothAppearances)
{
    app_test::ensureApplication();
    app_test::ModelEnvironment environment;
    const auto model = environment.makeModel();
    kit::TerminalOptions options;
    options.font = kit::TerminalFont{"NoSuchFace-Regular", 13};

    // A running session with a font warning and a refused paste.
    auto running = std::make_unique<app::TerminalSession>(options);
    running->launch(app_test::launchRequest("/bin/sh", {"-c", "sleep 60"}), {});
    running->paste(std::string(5 * 1024 * 1024, 'x'));
    app::SessionWorkspace runningWorkspace(std::move(running));
    app::TerminalWindowContent withErrors(*model, runningWorkspace, app::FooterActions{});
    withErrors.resize(900, 600);
    withErrors.show();

    // An ended one: its state and the two buttons.
    auto ended = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
    ended->reportRestartFailure("The helper is missing.");
    app::SessionWorkspace endedWorkspace(std::move(ended));
    app::TerminalWindowContent withState(*model, endedWorkspace, app::FooterActions{});
    withState.resize(900, 600);
    withState.show();

    for (const app::Appearance appearance : {app::Appearance::light, app::Appearance::dark}) {
        app::setApplicationAppearance(appearance);
        const std::string pass(app::appearanceName(appearance));
        const QPalette palette = app::appearancePalette(appearance);
        expectFooterColours(
            withErrors, {{Row::fontWarning, palette.color(QPalette::WindowText)}, {Row::inputError, Qt::red}},
            pass);
        expectFooterColours(withState, {{Row::state, app::secondaryTextColor(palette)}}, pass);
        for (const std::string &problem : app_test::unreadableText(withState.footer()))
            ADD_FAILURE() << pass << ": " << problem;
    }
    app::setApplicationAppearance(app::Appearance::light);
}

} // namespace
