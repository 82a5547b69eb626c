/*
 * transportViews over small widget trees: pre-order over the children in their stacking order, a
 * match taken without looking inside it, the root itself a match, no visibility filter, an absent
 * root, and the same answer twice.
 */
#include "../../qt_application.h"

#include "app/verification/core/transport_views.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <QWidget>

namespace {

using app::verification::transportViews;

class TransportViewsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
};

TEST_F(TransportViewsTest, SearchesDepthFirstInChildOrderAndIgnoresVisibility)
{
    // root
    //   A (plain): A1, a plain holding A2
    //   B (a match, hidden)
    QWidget root;
    auto *a = new QWidget(&root);
    auto *a1 = new QLineEdit(a);
    auto *a2 = new QLineEdit(new QWidget(a));
    auto *b = new QLineEdit(&root);
    b->hide();

    EXPECT_EQ(transportViews<QLineEdit>(&root), (std::vector<QLineEdit *>{a1, a2, b}));
    EXPECT_EQ(transportViews<QLineEdit>(&root), transportViews<QLineEdit>(&root))
        << "nothing cached or changed";
    EXPECT_EQ(transportViews<QLineEdit>(a), (std::vector<QLineEdit *>{a1, a2}));
    EXPECT_TRUE(transportViews<QScrollArea>(&root).empty()) << "a tree without the class";

    // Raising A puts it last in the stacking order, and the search follows.
    a->raise();
    EXPECT_EQ(transportViews<QLineEdit>(&root), (std::vector<QLineEdit *>{b, a1, a2}));
}

TEST_F(TransportViewsTest, AMatchHidesEverythingInsideIt)
{
    QWidget root;
    auto *outer = new QScrollArea(&root);
    auto *document = new QWidget;
    new QScrollArea(document);
    outer->setWidget(document);
    auto *later = new QScrollArea(&root);

    EXPECT_EQ(transportViews<QScrollArea>(&root), (std::vector<QScrollArea *>{outer, later}))
        << "the scroll area inside the outer one's document is never returned";
    EXPECT_EQ(transportViews<QScrollArea>(outer), std::vector<QScrollArea *>{outer}) << "the root itself";
}

TEST_F(TransportViewsTest, ASubclassCountsAndAnAbsentRootGivesNothing)
{
    QWidget root;
    auto *table = new QTableWidget(&root);
    auto *area = new QScrollArea(&root);

    EXPECT_EQ(transportViews<QAbstractScrollArea>(&root), (std::vector<QAbstractScrollArea *>{table, area}));
    EXPECT_EQ(transportViews<QScrollArea>(&root), std::vector<QScrollArea *>{area})
        << "a table is no QScrollArea";
    EXPECT_TRUE(transportViews<QScrollArea>(nullptr).empty());
}

} // namespace
