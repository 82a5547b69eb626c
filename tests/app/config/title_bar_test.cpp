/*
 * The title bar's fitting: full size while the text fits, down to 0.85 of it, then two lines,
 * then elided; the whole text stays the tooltip.
 */
#include "app/config/title_bar.h"

#include "../layout/shown_tool_tip.h"
#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

TEST(TitleBar, ShrinksBeforeItIsCut)
{
    app_test::ensureApplication();
    app::TitleBar bar;
    bar.show();
    bar.setText(QStringLiteral("Enabling and disabling advanced terminal features"));
    bar.resize(600, 24);
    EXPECT_EQ(bar.height(), 24);
    EXPECT_EQ(bar.shownPixelSize(), 13);
    EXPECT_EQ(bar.shownText(), bar.text());

    QFont full = bar.font();
    full.setWeight(QFont::DemiBold);
    full.setPixelSize(13);
    QFont small = full;
    small.setPixelSize(12);
    const int between = (QFontMetrics(full).horizontalAdvance(bar.text()) +
                         QFontMetrics(small).horizontalAdvance(bar.text())) /
                        2;
    bar.resize(between + 10, 24); // fits only at the smaller size
    EXPECT_EQ(bar.shownPixelSize(), 12);
    EXPECT_EQ(bar.shownText(), bar.text());

    bar.resize(60, 24);
    EXPECT_EQ(bar.shownPixelSize(), 11); // never below 0.85 of 13, to the nearest whole pixel
    EXPECT_NE(bar.shownText(), bar.text());
    EXPECT_TRUE(bar.shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(app_test::shownToolTip(bar.toolTip()), bar.text().toStdString());
}

// A title too long for one line even at the smallest size (a Change Settings title in the
// configuration window's 352-wide bar) takes a second line at the largest size that holds it,
// the bar one line taller, rather than being cut; a title that fits goes back to one line.
TEST(TitleBar, ATitleTooLongForOneLineTakesTwo)
{
    app_test::ensureApplication();
    app::TitleBar bar;
    bar.resize(352, 24);
    bar.show();
    const QLabel *label = bar.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    for (const char *title : {"Change Settings: Enabling and disabling advanced terminal features",
                              "Change Settings: Options controlling the terminal emulation"}) {
        SCOPED_TRACE(title);
        bar.setText(QString::fromUtf8(title));
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.shownText(), bar.text());
        EXPECT_TRUE(bar.showsTwoLines());
        EXPECT_EQ(bar.height(), 24 + QFontMetrics(label->font()).lineSpacing());
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
    }
    bar.setText(QStringLiteral("Options controlling the terminal emulation"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.showsTwoLines());
    EXPECT_EQ(bar.shownPixelSize(), 13);
    EXPECT_EQ(bar.height(), 24);
}

} // namespace
