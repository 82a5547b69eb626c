/*
 * ApplicationMenus on real windows: one shared action per command in every window's menu bar,
 * shortcuts that reach the performer from whichever window is active, disabled items that do
 * not answer, the update item's presence, and a menu bar that leaves the content its size.
 */
#include "../qt_application.h"

#include "app/shell/application_menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace std::chrono_literals;

namespace {

using app::MenuCommand;

std::unique_ptr<QWidget> windowWithContent(QSize content)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(window.get());
    layout->addWidget(body);
    window->resize(content);
    return window;
}

class ApplicationMenusTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    app::MenuState state;
    std::vector<MenuCommand> performed;
    app::ApplicationMenus menus{[this] { return state; },
                                [this](MenuCommand command) { performed.push_back(command); }};
};

TEST_F(ApplicationMenusTest, EveryWindowShowsTheSameActions)
{
    auto first = windowWithContent({600, 400});
    auto second = windowWithContent({600, 400});
    ASSERT_TRUE(menus.install(*first));
    ASSERT_TRUE(menus.install(*second));
    EXPECT_FALSE(menus.install(*first)) << "a second bar";

    const auto sessionActions = [](QWidget &window) {
        auto *bar = qobject_cast<QMenuBar *>(window.layout()->menuBar());
        for (QAction *entry : bar ? bar->actions() : QList<QAction *>())
            if (entry->text() == "Session") {
                QList<QAction *> items = entry->menu()->actions();
                items.removeIf([](QAction *item) { return item->isSeparator(); });
                return items;
            }
        return QList<QAction *>();
    };
    const QList<QAction *> a = sessionActions(*first);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a, sessionActions(*second));
    EXPECT_TRUE(a.contains(menus.action(MenuCommand::clearScrollback)));
}

TEST_F(ApplicationMenusTest, ShortcutsReachThePerformerFromEitherWindow)
{
    auto first = windowWithContent({600, 400});
    auto second = windowWithContent({600, 400});
    menus.install(*first);
    menus.install(*second);

    activate(*first);
    QTest::keyClick(first.get(), Qt::Key_N, Qt::MetaModifier);
    activate(*second);
    QTest::keyClick(second.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(second.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(performed, (std::vector<MenuCommand>{MenuCommand::newSession, MenuCommand::newSession,
                                                   MenuCommand::localTerminal}));
}

TEST_F(ApplicationMenusTest, DisabledItemsDoNotAnswerTheirShortcuts)
{
    auto window = windowWithContent({600, 400});
    menus.install(*window);
    activate(*window);

    QTest::keyClick(window.get(), Qt::Key_K, Qt::MetaModifier);
    EXPECT_TRUE(performed.empty()) << "Clear Scrollback without a session";

    state.hasSession = true;
    menus.refresh();
    QTest::keyClick(window.get(), Qt::Key_K, Qt::MetaModifier);
    EXPECT_EQ(performed, std::vector<MenuCommand>{MenuCommand::clearScrollback});
}

TEST_F(ApplicationMenusTest, RefreshesOnceAfterManyChanges)
{
    int reads = 0;
    app::ApplicationMenus counted(
        [&] {
            ++reads;
            return state;
        },
        [](MenuCommand) {});
    reads = 0;
    state.updatesConfigured = true;
    for (int i = 0; i < 5; ++i)
        counted.scheduleRefresh();
    EXPECT_FALSE(counted.action(MenuCommand::checkForUpdates)->isVisible());
    ASSERT_TRUE(app_test::waitUntil([&] { return reads > 0; }, 1s));
    app_test::drainEventQueue();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(counted.action(MenuCommand::checkForUpdates)->isVisible());
    EXPECT_FALSE(counted.action(MenuCommand::checkForUpdates)->isEnabled());
}

TEST_F(ApplicationMenusTest, TheBarSitsAboveContentThatKeepsItsSize)
{
    auto window = windowWithContent({600, 400});
    window->setMinimumSize(300, 200);
    QWidget *body = window->layout()->itemAt(0)->widget();
    menus.install(*window);
    window->show();
    window->layout()->activate();
    const int bar = window->layout()->menuBar()->height();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(body->size(), QSize(600, 400));
    EXPECT_EQ(window->minimumHeight(), 200 + bar);
}

TEST_F(ApplicationMenusTest, UndoNamesTheActionItWouldTakeBack)
{
    state.canUndo = true;
    state.undoName = "Delete Connection";
    menus.refresh();
    EXPECT_EQ(menus.action(MenuCommand::undo)->text(), "Undo Delete Connection");
    EXPECT_EQ(menus.action(MenuCommand::redo)->text(), "Redo");
}

} // namespace
