/*
 * The saved-sessions table on its own, with a binding over a plain value: updates reload only
 * for changed rows and never write back, the selection follows ids, and clicks, arrow keys and
 * double clicks publish (and open) as a user's table would.
 */
#include "app/config/panels/saved_sessions_list.h"

#include "../../layout/shown_tool_tip.h"
#include "../../qt_application.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using app::SavedSessionsList;
using Row = SavedSessionsList::Row;
using namespace std::chrono_literals;

kit::Uuid idOf(int n)
{
    return kit::Uuid::parse("00000000-0000-0000-0000-00000000000" + std::to_string(n)).value();
}

class SavedSessionsListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        list = std::make_unique<SavedSessionsList>(
            app::Binding<std::optional<kit::Uuid>>{[this] { return bound; },
                                                   [this](const std::optional<kit::Uuid> &id) {
                                                       bound = id;
                                                       ++writes;
                                                   }},
            [this] { opened.push_back(bound); });
        list->resize(300, 112);
        list->show();
        resets = std::make_unique<QSignalSpy>(list->model(), &QAbstractItemModel::modelReset);
    }

    std::optional<int> tableRow() const
    {
        const auto rows = list->selectionModel()->selectedRows();
        return rows.isEmpty() ? std::nullopt : std::optional<int>(rows.front().row());
    }
    QPoint centreOf(int row) const { return list->visualRect(list->model()->index(row, 0)).center(); }

    std::optional<kit::Uuid> bound;
    int writes = 0;
    std::vector<std::optional<kit::Uuid>> opened;
    std::unique_ptr<SavedSessionsList> list;
    std::unique_ptr<QSignalSpy> resets;
    const std::vector<Row> three{{idOf(1), "Default Settings"}, {idOf(2), "alpha"}, {idOf(3), "beta"}};
};

TEST_F(SavedSessionsListTest, UpdatesReloadOnlyChangedRowsAndNeverWriteBack)
{
    list->update(three);
    EXPECT_EQ(resets->count(), 1);
    EXPECT_EQ(list->model()->rowCount(), 3);
    list->update(three);
    EXPECT_EQ(resets->count(), 1) << "equal rows reload nothing";

    bound = idOf(3);
    QSignalSpy selections(list->selectionModel(), &QItemSelectionModel::selectionChanged);
    list->update(three);
    EXPECT_EQ(tableRow(), 2);
    list->update(three);
    EXPECT_EQ(selections.count(), 1) << "an equal selection is not set again";

    // A rename that moves the row: the selection follows the id.
    std::vector<Row> renamed{three[0], {idOf(3), "aardvark"}, three[1]};
    list->update(renamed);
    EXPECT_EQ(resets->count(), 2);
    EXPECT_EQ(tableRow(), 1);
    // Same ids in the same order, one name changed: still a reload.
    renamed[2].name = "alpha2";
    list->update(renamed);
    EXPECT_EQ(resets->count(), 3);
    EXPECT_EQ(tableRow(), 1);

    bound = idOf(9); // in none of the rows
    list->update(renamed);
    EXPECT_EQ(tableRow(), std::nullopt);
    EXPECT_EQ(bound, idOf(9));
    bound.reset();
    list->update(renamed);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(SavedSessionsListTest, ClicksKeysAndDoubleClicksPublishTheSelection)
{
    list->update(three);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(bound, idOf(2));
    EXPECT_EQ(writes, 1);

    list->setFocus();
    QTest::keyClick(list.get(), Qt::Key_Down);
    EXPECT_EQ(bound, idOf(3));
    EXPECT_TRUE(opened.empty()) << "no key opens a session";

    app_test::doubleClick(list->viewport(), centreOf(0));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], idOf(1)) << "the binding is written before the open action runs";

    const QPoint below(10, SavedSessionsList::rowHeight * 3 + 20);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(bound, std::nullopt);
    app_test::doubleClick(list->viewport(), below);
    EXPECT_EQ(opened.size(), 1u) << "a double click with no row selected opens nothing";
}

TEST_F(SavedSessionsListTest, EveryNameStaysOnOneFixedLineWithItsWholeNameAsPlainToolTip)
{
    std::string longName = "Z ";
    for (int i = 0; i < 64; ++i)
        longName += "Long session name \u2014 ";
    const std::string markup = "<b>x</b>";
    list->update({{idOf(1), "Default Settings"}, {idOf(2), longName}, {idOf(3), markup}});
    ASSERT_EQ(list->model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const std::string name = list->model()->data(index, Qt::DisplayRole).toString().toStdString();
        EXPECT_EQ(app_test::shownToolTip(list->model()->data(index, Qt::ToolTipRole).toString()), name)
            << "a tool tip shows the whole name, never its markup rendered";
        EXPECT_EQ(list->visualRect(index).height(), SavedSessionsList::rowHeight);
        EXPECT_EQ(list->QTableView::rowHeight(row), SavedSessionsList::rowHeight);
    }
    EXPECT_EQ(list->model()->data(list->model()->index(1, 0), Qt::DisplayRole).toString().size(), 1282);
    EXPECT_EQ(list->model()->data(list->model()->index(2, 0), Qt::DisplayRole).toString().toStdString(),
              markup);
    EXPECT_EQ(list->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_FALSE(list->wordWrap());
    EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
    EXPECT_FALSE(list->model()->data(list->model()->index(3, 0), Qt::DisplayRole).isValid());
}

TEST_F(SavedSessionsListTest, TheDoubleActionOpensTheSelectedRowOnly)
{
    list->update(three);
    EXPECT_FALSE(list->performDoubleAction()) << "no row selected: nothing opens";
    EXPECT_TRUE(opened.empty());

    list->selectRow(2);
    EXPECT_TRUE(list->performDoubleAction());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], idOf(3));

    SavedSessionsList withoutOpen(
        {[this] { return bound; }, [this](const std::optional<kit::Uuid> &id) { bound = id; }}, {});
    withoutOpen.update(three);
    withoutOpen.selectRow(1);
    EXPECT_FALSE(withoutOpen.performDoubleAction());
    EXPECT_EQ(bound, idOf(2)) << "the selection is still published";
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace
