/*
 * The footer under a terminal window's canvas: which rows show for which session, in which
 * order and style, the state row's buttons and when "Restart Session" is enabled, and no height
 * at all when there is nothing to say.
 */
#include "../model/model_environment.h"
#include "../qt_application.h"
#include "../session/session_test_support.h"

#include "app/session/session_workspace.h"
#include "app/window/terminal_window_footer.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

using Row = app::TerminalWindowFooter::Row;

class FooterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    app::TerminalWindowFooter &footerFor(std::unique_ptr<app::TerminalSession> session)
    {
        workspace = std::make_unique<app::SessionWorkspace>(std::move(session));
        footer = std::make_unique<app::TerminalWindowFooter>(
            *model, *workspace, app::FooterActions{[this] { ++newSessions; }, [this] { ++restarts; }});
        footer->resize(900, footer->sizeHint().height());
        footer->show();
        return *footer;
    }
    std::vector<Row> shownRows() const
    {
        std::vector<Row> rows;
        for (Row row : {Row::fontWarning, Row::rekeyError, Row::serialBreakError, Row::inputError,
                        Row::loggingError, Row::state})
            if (footer->row(row)->isVisible())
                rows.push_back(row);
        return rows;
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model = environment.makeModel();
    std::unique_ptr<app::SessionWorkspace> workspace;
    std::unique_ptr<app::TerminalWindowFooter> footer;
    int newSessions = 0;
    int restarts = 0;
};

std::unique_ptr<app::TerminalSession> launched(std::vector<std::string> shell,
                                               kit::TerminalOptions options = {})
{
    auto session = std::make_unique<app::TerminalSession>(std::move(options));
    session->launch(app_test::launchRequest("/bin/sh", std::move(shell)), {});
    return session;
}

TEST_F(FooterTest, ARunningSessionWithoutErrorsHasNoFooter)
{
    footerFor(launched({"-c", "sleep 60"}));
    EXPECT_TRUE(shownRows().empty());
    EXPECT_EQ(footer->sizeHint().height(), 0);
}

TEST_F(FooterTest, ASessionNotStartedShowsNoStateRow)
{
    footerFor(std::make_unique<app::TerminalSession>(kit::TerminalOptions{}));
    EXPECT_EQ(workspace->session().state(), "Ready");
    EXPECT_TRUE(shownRows().empty());
}

TEST_F(FooterTest, AnEndedSessionShowsItsStateAndTheButtons)
{
    footerFor(launched({"-c", "exit 3"}));
    ASSERT_TRUE(app_test::waitUntil([&] { return !workspace->session().isRunning(); }, 10s));
    EXPECT_EQ(shownRows(), std::vector<Row>{Row::state});
    EXPECT_EQ(footer->text(Row::state)->text().toStdString(), "Session ended (3)");
    EXPECT_EQ(footer->newSessionButton()->text(), QStringLiteral("New Session\u2026"));
    EXPECT_EQ(footer->restartButton()->text(), "Restart Session");
    // Nothing records how this session was made, so it cannot be restarted.
    EXPECT_FALSE(footer->restartButton()->isEnabled());
    EXPECT_TRUE(footer->newSessionButton()->isEnabled());
    footer->newSessionButton()->click();
    EXPECT_EQ(newSessions, 1);
    EXPECT_GT(footer->sizeHint().height(), 0);
}

// A short state shows on one line beside the buttons, the text taking the row's free width.
TEST_F(FooterTest, AShortStateShowsWholeOnOneLine)
{
    footerFor(launched({"-c", "exit 127"}));
    ASSERT_TRUE(app_test::waitUntil([&] { return !workspace->session().isRunning(); }, 10s));
    footer->resize(640, footer->sizeHint().height());
    QCoreApplication::processEvents();
    const QLabel *state = footer->text(Row::state);
    ASSERT_EQ(state->text().toStdString(), "Session ended (127)");
    const QFontMetrics metrics(state->font());
    EXPECT_GE(state->width(), metrics.horizontalAdvance(state->text()));
    EXPECT_LT(state->heightForWidth(state->width()), 2 * metrics.lineSpacing());
}

TEST_F(FooterTest, RestartIsEnabledOnlyWhenTheWorkspaceCanReconnect)
{
    footerFor(std::make_unique<app::TerminalSession>(kit::TerminalOptions{}));
    workspace->wasLocal = true;
    workspace->session().reportRestartFailure("The helper is missing.");
    EXPECT_EQ(footer->text(Row::state)->text().toStdString(), "Restart failed: The helper is missing.");
    EXPECT_TRUE(footer->restartButton()->isEnabled());
    footer->restartButton()->click();
    EXPECT_EQ(restarts, 1);
    workspace->setRestarting(true);
    EXPECT_FALSE(footer->restartButton()->isEnabled());
}

TEST_F(FooterTest, FontWarningComesFirstAndErrorsAreRed)
{
    kit::TerminalOptions options;
    options.font = kit::TerminalFont{"NoSuchFace-Regular", 13};
    footerFor(launched({"-c", "sleep 60"}, options));
    workspace->session().paste(std::string(5 * 1024 * 1024, 'x'));
    EXPECT_EQ(shownRows(), (std::vector<Row>{Row::fontWarning, Row::inputError}));
    EXPECT_FALSE(footer->text(Row::fontWarning)->text().isEmpty());
    EXPECT_EQ(footer->text(Row::inputError)->text().toStdString(), *workspace->session().inputError());
    EXPECT_EQ(footer->text(Row::inputError)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_NE(footer->text(Row::fontWarning)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(footer->text(Row::inputError)->textFormat(), Qt::PlainText);
    EXPECT_FALSE(footer->text(Row::inputError)->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(footer->text(Row::rekeyError)->textInteractionFlags() & Qt::TextSelectableByMouse);
}

} // namespace
