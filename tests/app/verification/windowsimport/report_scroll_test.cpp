/*
 * The report search and scroll over a small sheet: the scroll area with the largest overflow, the
 * first of two equal ones, none when the chosen one holds no widget; a scroll within the overflow
 * reaches its offset, one past it stops at the overflow, and the probe text says so.
 */
#include "../../qt_application.h"

#include "app/verification/windowsimport/report_scroll.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using namespace app::verification;

class ReportScrollTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    // A scroll area 100 high whose widget is `height` high (none without a height).
    QScrollArea *addArea(std::optional<int> height)
    {
        auto *area = new QScrollArea(&sheet);
        area->setFixedHeight(100);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (height) {
            auto *document = new QWidget;
            document->setFixedHeight(*height);
            area->setWidget(document);
        }
        layout->addWidget(area);
        return area;
    }

    void show()
    {
        sheet.show();
        QApplication::processEvents();
    }

    QDialog sheet;
    QVBoxLayout *layout = new QVBoxLayout(&sheet);
};

TEST_F(ReportScrollTest, TheLargestOverflowWinsAndTheFirstWinsATie)
{
    addArea(150);
    QScrollArea *first = addArea(400);
    QScrollArea *second = addArea(400);
    show();
    EXPECT_EQ(reportScrollArea(&sheet), first);

    second->widget()->setFixedHeight(401);
    QApplication::processEvents();
    EXPECT_EQ(reportScrollArea(&sheet), second);
}

TEST_F(ReportScrollTest, NoneWithoutASheetAnAreaOrAWidgetInTheChosenOne)
{
    EXPECT_EQ(reportScrollArea(nullptr), nullptr);
    show();
    EXPECT_EQ(reportScrollArea(&sheet), nullptr) << "no scroll area";

    // An area without a widget counts as 0 high, so it is kept only when every other overflows
    // less than it does: here the only one.
    addArea(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(reportScrollArea(&sheet), nullptr);
    QScrollArea *short_ = addArea(50);
    QApplication::processEvents();
    EXPECT_EQ(reportScrollArea(&sheet), short_)
        << "a widget shorter than its viewport overflows more than none";
}

TEST_F(ReportScrollTest, AScrollStopsAtTheOverflowAndTheProbeTellsWhereItWent)
{
    QScrollArea *report = addArea(400);
    show();
    const int viewport = report->viewport()->height();
    ASSERT_EQ(viewport, 100);

    const ReportScroll within = scrollReport(*report, 70);
    EXPECT_EQ(within.reached, 70);
    EXPECT_EQ(report->widget()->y(), -70) << "the widget moved up by the offset";

    const ReportScroll past = scrollReport(*report, 320);
    EXPECT_EQ(past.requested, 320);
    EXPECT_EQ(past.reached, 300);
    EXPECT_EQ(report->widget()->y(), -300);
    EXPECT_EQ(reportProbeText("cipher offset=", past),
              "cipher offset=320 origin=300.0 document=400.0 viewport=100.0");
}

} // namespace
