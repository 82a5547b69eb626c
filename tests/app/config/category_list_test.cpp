/*
 * The category tree's rows on screen: which rows show, their disclosure buttons, indentation,
 * dimmed and disabled rows with tooltips, the selection binding and the scroll to the current
 * category.
 */
#include "app/config/category_list.h"

#include "app/config/configuration_node.h"

#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using app::CategoryList;
using app::ConfigurationNode;
using namespace std::chrono_literals;

class CategoryListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        owned = std::make_unique<CategoryList>();
        owned->resize(168, 480);
        owned->show();
        list = owned.get();
    }

    QWidget *rowWidget(const std::string &path)
    {
        QListWidgetItem *item = list->itemFor(path);
        return item ? list->list()->itemWidget(item) : nullptr;
    }
    QToolButton *disclosure(const std::string &path)
    {
        QWidget *row = rowWidget(path);
        return row ? row->findChild<QToolButton *>(QStringLiteral("disclosure")) : nullptr;
    }
    std::vector<std::string> shownPaths()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < list->list()->count(); ++i)
            paths.push_back(list->list()->item(i)->data(Qt::UserRole).toString().toStdString());
        return paths;
    }

    std::unique_ptr<CategoryList> owned;
    CategoryList *list = nullptr;
};

TEST_F(CategoryListTest, InitialRowsWithTheirDisclosureButtonsAndIndentation)
{
    list->present(ConfigurationNode::initiallyExpanded(), "Session", false);
    std::vector<std::string> expected;
    for (const auto &node : ConfigurationNode::visible(ConfigurationNode::initiallyExpanded()))
        expected.push_back(node.id);
    EXPECT_EQ(shownPaths(), expected);
    EXPECT_EQ(expected.size(), 19u);

    for (const char *open : {"Session", "Terminal", "Window", "Connection"}) {
        ASSERT_NE(disclosure(open), nullptr) << open;
        EXPECT_EQ(disclosure(open)->arrowType(), Qt::DownArrow) << open;
        EXPECT_EQ(disclosure(open)->accessibleName(), QString("Collapse ") + open);
    }
    EXPECT_EQ(disclosure("Window/Selection")->arrowType(), Qt::RightArrow);
    EXPECT_EQ(disclosure("Connection/SSH")->accessibleName(), "Expand SSH");
    EXPECT_EQ(disclosure("Session/Logging"), nullptr);
    EXPECT_EQ(list->itemFor("Connection/SSH/Auth"), nullptr);

    auto indent = [&](const std::string &path) {
        return rowWidget(path)->layout()->contentsMargins().left() -
               rowWidget("Session")->layout()->contentsMargins().left();
    };
    EXPECT_EQ(indent("Session/Logging"), 8);
    list->present({"Connection", "Connection/SSH", "Connection/SSH/Auth"}, "Session", false);
    EXPECT_EQ(indent("Connection/SSH/Kex"), 16);
    EXPECT_EQ(indent("Connection/SSH/Auth/Credentials"), 24);
    for (const auto &path : shownPaths())
        EXPECT_GE(list->list()->visualItemRect(list->itemFor(path)).height(), 24) << path;
}

TEST_F(CategoryListTest, UnavailableRowsAreDimmedDisabledAndExplained)
{
    list->present({"Connection", "Connection/SSH", "Connection/SSH/Auth"}, "Session", false);
    for (const char *path : {"Connection/SSH/Auth/GSSAPI", "Connection/SSH/X11", "Connection/SSH/Bugs"}) {
        QListWidgetItem *item = list->itemFor(path);
        ASSERT_NE(item, nullptr) << path;
        EXPECT_FALSE(item->flags() & Qt::ItemIsSelectable) << path;
        EXPECT_FALSE(item->flags() & Qt::ItemIsEnabled) << path;
        EXPECT_EQ(item->toolTip(), QString::fromStdString(ConfigurationNode{path}.label()) +
                                       " is not available in this build.");
        EXPECT_FALSE(rowWidget(path)->isEnabled());
    }
    EXPECT_EQ(list->itemFor("Connection/SSH/Kex")->toolTip(), "Connection/SSH/Kex");
    EXPECT_TRUE(list->itemFor("Connection/SSH/Kex")->flags() & Qt::ItemIsSelectable);

    // A click on a dimmed row chooses nothing.
    QSignalSpy chosen(list, &CategoryList::categoryChosen);
    const QRect x11 = list->list()->visualItemRect(list->itemFor("Connection/SSH/X11"));
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, x11.center());
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(CategoryListTest, ReconfiguringDisablesEveryConnectionRow)
{
    list->present({"Session", "Connection", "Connection/SSH"}, "Terminal", true);
    for (const auto &path : shownPaths()) {
        const bool connection = path.starts_with("Connection");
        SCOPED_TRACE(path);
        EXPECT_EQ(bool(list->itemFor(path)->flags() & Qt::ItemIsSelectable), !connection);
        if (connection) {
            EXPECT_EQ(list->itemFor(path)->toolTip(),
                      QString::fromStdString(ConfigurationNode{path}.label()) +
                          " is not available in this build.");
        }
    }
    EXPECT_FALSE(disclosure("Connection")->isEnabled());
    EXPECT_FALSE(disclosure("Connection/SSH")->isEnabled());
    EXPECT_TRUE(disclosure("Session")->isEnabled());
    EXPECT_TRUE(list->itemFor("Session/Logging")->flags() & Qt::ItemIsSelectable);
}

TEST_F(CategoryListTest, ChevronTogglesWithoutChoosingAndRowsChooseTheirPath)
{
    list->present(ConfigurationNode::initiallyExpanded(), "Session", false);
    QSignalSpy chosen(list, &CategoryList::categoryChosen);
    QSignalSpy toggled(list, &CategoryList::disclosureToggled);

    QTest::mouseClick(disclosure("Connection/SSH"), Qt::LeftButton);
    ASSERT_TRUE(app_test::waitUntil([&] { return toggled.count() == 1; }, 2s));
    EXPECT_EQ(toggled.front().front().value<std::string>(), "Connection/SSH");
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(list->itemFor("Session")->isSelected());

    const QRect proxy = list->list()->visualItemRect(list->itemFor("Connection/Proxy"));
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, proxy.center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().value<std::string>(), "Connection/Proxy");

    list->list()->clearSelection(); // clearing writes nothing
    EXPECT_EQ(chosen.count(), 1);

    // Presenting the state again marks the row without announcing it.
    list->present(ConfigurationNode::initiallyExpanded(), "Window/Colours", false);
    EXPECT_TRUE(list->itemFor("Window/Colours")->isSelected());
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(CategoryListTest, ScrollsTheCurrentCategoryIntoView)
{
    list->resize(168, 120);
    std::set<std::string> everything(ConfigurationNode::paths().begin(), ConfigurationNode::paths().end());
    list->present(everything, "Connection/Serial", false);
    auto rowVisible = [&] {
        const QRect row = list->list()->visualItemRect(list->itemFor("Connection/Serial"));
        return list->list()->viewport()->rect().contains(row);
    };
    list->list()->scrollToTop();
    ASSERT_FALSE(rowVisible());
    list->scheduleScrollToCategory();
    EXPECT_TRUE(app_test::waitUntil(rowVisible, 2s));

    // A category whose row is hidden scrolls nothing.
    list->present({}, "Window/Selection/Copy", false);
    list->scheduleScrollToCategory();
    app_test::drainEventQueue();
    EXPECT_EQ(list->list()->selectedItems().size(), 0);
}

} // namespace
