/*
 * The event log window over a real session: the empty state, rows following the log, the
 * counts with dropped events, both copy buttons and the window's Copy, the shared selection
 * and the window's title and size.
 */
#include "app/eventlog/event_log_window.h"

#include "app/session/terminal_session.h"

#include "../qt_application.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::EventLogWindowController;

class EventLogWindowTest : public ::testing::Test {
protected:
    // The session member is made before SetUp, and its timer needs the application.
    static void SetUpTestSuite() { app_test::ensureApplication(); }
    void SetUp() override
    {
        session.clipboardWriter = [this](const std::string &text) { copied.push_back(text); };
    }
    // Restart failures are the one outside way to put a line into a session's log.
    void log(const std::string &message) { session.reportRestartFailure(message); }
    std::string line(int index) const
    {
        const auto &event = session.eventLog().events()[std::size_t(index)];
        return kit::iso8601Text(event.date) + "\t" + event.message;
    }
    void selectRows(EventLogWindowController &controller, std::vector<int> rows)
    {
        QTableView *table = controller.content().table();
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    app::TerminalSession session{kit::TerminalOptions{}};
    std::vector<std::string> copied;
};

TEST_F(EventLogWindowTest, AnEmptyLogShowsThePlaceholderAndCopiesNothing)
{
    EventLogWindowController controller(session);
    controller.showWindow();
    const app::EventLogContent &content = controller.content();
    EXPECT_TRUE(content.placeholder()->isVisible());
    EXPECT_EQ(content.countLabel()->text(), "0 connection events");
    EXPECT_FALSE(content.discardedLabel()->isVisible());
    EXPECT_FALSE(content.copySelectedButton()->isEnabled());
    EXPECT_FALSE(content.copyAllButton()->isEnabled());
    controller.window().copy();
    content.copyAllButton()->click();
    EXPECT_TRUE(copied.empty());
}

TEST_F(EventLogWindowTest, RowsFollowTheLogAndBothCopiesGiveTheExportForm)
{
    EventLogWindowController controller(session);
    controller.showWindow();
    const app::EventLogContent &content = controller.content();
    for (const char *message : {"one", "two", "three"})
        log(message);
    EXPECT_EQ(content.table()->model()->rowCount(), 3);
    EXPECT_FALSE(content.placeholder()->isVisible());
    EXPECT_EQ(content.countLabel()->text(), "3 connection events");
    EXPECT_EQ(content.table()->model()->index(1, 1).data().toString(), "Restart failed: two");

    selectRows(controller, {2, 0}); // chosen out of order, copied in log order
    EXPECT_EQ(controller.selection().ids().size(), 2u);
    ASSERT_TRUE(content.copySelectedButton()->isEnabled());
    content.copySelectedButton()->click();
    controller.window().copy();
    content.copyAllButton()->click();
    const std::string selected = line(0) + "\n" + line(2);
    EXPECT_EQ(copied,
              (std::vector<std::string>{selected, selected, line(0) + "\n" + line(1) + "\n" + line(2)}));

    log("four");
    EXPECT_EQ(controller.selection().ids().size(), 2u) << "a new line keeps the selection";
    EXPECT_EQ(content.table()->selectionModel()->selectedRows().size(), 2);
}

TEST_F(EventLogWindowTest, DroppedEventsAreCountedAndCannotBeCopied)
{
    log("first");
    const kit::Uuid first = session.eventLog().events().front().id;
    EventLogWindowController controller(session);
    controller.selection().setIds({first});
    EXPECT_TRUE(controller.content().copySelectedButton()->isEnabled());
    for (int i = 0; i < 1004; ++i)
        log("line " + std::to_string(i));
    const app::EventLogContent &content = controller.content();
    controller.showWindow();
    EXPECT_EQ(content.countLabel()->text(), "1000 connection events");
    ASSERT_TRUE(content.discardedLabel()->isVisible());
    EXPECT_EQ(content.discardedLabel()->text(), "5 older events removed");
    EXPECT_EQ(controller.selection().ids(), std::set<kit::Uuid>{first});
    EXPECT_FALSE(content.copySelectedButton()->isEnabled());
    controller.window().copy();
    EXPECT_TRUE(copied.empty());
}

TEST_F(EventLogWindowTest, TheWindowKeepsItsFirstTitleAndItsSizes)
{
    EventLogWindowController controller(session);
    EXPECT_EQ(controller.window().windowTitle(), "Event Log — Terminal");
    EXPECT_EQ(controller.window().size(), QSize(760, 440));
    EXPECT_EQ(controller.window().minimumSize(), QSize(640, 320));
    controller.showWindow();
    controller.window().close();
    EXPECT_FALSE(controller.window().isVisible());
    controller.showWindow();
    EXPECT_TRUE(controller.window().isVisible()) << "closing only hides the window";
}

} // namespace
