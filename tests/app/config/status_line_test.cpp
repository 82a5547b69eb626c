/*
 * The status line: which of the three messages it shows, and how a problem and a notice look.
 */
#include "app/config/status_line.h"

#include "../layout/shown_tool_tip.h"
#include "../qt_application.h"

#include <gtest/gtest.h>

namespace {

using app::StatusMessage;
using Kind = StatusMessage::Kind;

TEST(StatusLine, StorageOutranksConnectionWhichOutranksTheNotice)
{
    const std::optional<std::string> none;
    const std::optional<std::string> storage("The sessions file cannot be read.");
    const std::optional<std::string> connection("Enter a host name or device path.");
    const std::optional<std::string> notice("Imported 2 host keys.");
    struct Case {
        std::optional<std::string> storage, connection, notice;
        std::optional<StatusMessage> shown;
    };
    const Case cases[] = {
        {storage, connection, notice, StatusMessage{Kind::problem, *storage}},
        {storage, none, none, StatusMessage{Kind::problem, *storage}},
        {none, connection, notice, StatusMessage{Kind::problem, *connection}},
        {none, none, notice, StatusMessage{Kind::notice, *notice}},
        {none, none, none, std::nullopt},
        {std::string(), none, notice, StatusMessage{Kind::problem, ""}}, // present, though empty
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::statusMessageFor(c.storage, c.connection, c.notice), c.shown);
}

TEST(StatusLine, ProblemsAndNoticesAsPlainText)
{
    app_test::ensureApplication();
    app::StatusLine line;
    line.resize(300, 28);
    line.show();
    const std::string markup = "<b>Unable</b> to open a terminal.";
    line.present(StatusMessage{Kind::problem, markup});
    EXPECT_TRUE(line.textLabel()->isVisible());
    EXPECT_EQ(line.textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(line.textLabel()->text().toStdString(), markup);
    EXPECT_EQ(app_test::shownToolTip(line.toolTip()), markup);
    const QColor problem = line.textLabel()->palette().color(QPalette::WindowText);
    EXPECT_GT(problem.red(), 200);
    EXPECT_LT(problem.green(), 100);
    EXPECT_EQ(line.textLabel()->height(), 2 * QFontMetrics(line.textLabel()->font()).lineSpacing());

    line.present(StatusMessage{Kind::notice, "Imported 2 host keys."});
    EXPECT_NE(line.textLabel()->palette().color(QPalette::WindowText), problem);
    EXPECT_FALSE(line.iconLabel()->pixmap().isNull());

    line.present(std::nullopt);
    EXPECT_FALSE(line.textLabel()->isVisible());
    EXPECT_FALSE(line.iconLabel()->isVisible());
    EXPECT_TRUE(line.toolTip().isEmpty());
}

// A message that needs a third line at the callout size shows whole on two lines of a smaller
// size, never below 0.85 of it; the label is fitted to its own width, also when the icon that
// comes with the message narrows it; a short message keeps the callout size.
TEST(StatusLine, AMessageShrinksToShowWholeOnTwoLines)
{
    app_test::ensureApplication();
    app::StatusLine line;
    line.resize(281, 28); // the configuration window's line
    line.show();
    const QLabel &label = *line.textLabel();
    const std::string refusal =
        "Choose an absolute log file path, without control characters, shorter than 4096 bytes.";
    line.present(StatusMessage{Kind::problem, refusal});
    QCoreApplication::processEvents(); // the icon shown takes its room
    EXPECT_LT(label.width(), 281);
    EXPECT_EQ(label.text().toStdString(), refusal);
    EXPECT_LT(label.font().pixelSize(), 12);
    EXPECT_GE(label.font().pixelSize(), 10);
    EXPECT_LE(label.heightForWidth(label.width()), label.height());

    line.present(StatusMessage{Kind::problem, "Enter a host name or device path."});
    EXPECT_EQ(label.font().pixelSize(), 12);
    EXPECT_EQ(label.text().toStdString(), "Enter a host name or device path.");
}

// A message longer than two lines even at the smallest size shows its first line and the rest
// cut to the second with an ellipsis, never a third line cut in half; the tooltip keeps it whole,
// and a wider line shows more of it again.
TEST(StatusLine, PastTwoLinesTheSecondEndsInAnEllipsis)
{
    app_test::ensureApplication();
    app::StatusLine line;
    line.resize(200, 28);
    line.show();
    const QLabel &label = *line.textLabel();
    const std::string longest =
        "Unable to undo import after other session edits. Your current sessions have been preserved.";
    const std::string texts[] = {
        longest,
        "Unable to undo import\nafter other session edits.\nYour current sessions have been preserved."};
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        line.resize(200, 28);
        line.present(StatusMessage{Kind::problem, text});
        const QStringList shown = label.text().split(QLatin1Char('\n'));
        ASSERT_EQ(shown.size(), 2) << label.text().toStdString();
        EXPECT_TRUE(shown[1].endsWith(QChar(0x2026))) << shown[1].toStdString();
        EXPECT_LE(label.heightForWidth(label.width()), label.height());
        EXPECT_EQ(app_test::shownToolTip(line.toolTip()), text);
    }

    line.present(StatusMessage{Kind::problem, longest});
    line.resize(1200, 28);
    EXPECT_EQ(label.text().toStdString(), longest);
}

} // namespace
