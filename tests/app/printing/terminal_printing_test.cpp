// Printing a terminal's text: the 4 MiB limit in UTF-8 bytes, and real PDF output read back with
// poppler's pdfinfo and pdftotext (page count, every line once and in order, the job title).

#include "app/printing/terminal_printing.h"

#include "kit/base/profile_error.h"
#include "../qt_application.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using app::TerminalPrintOperation;
namespace TerminalPrinting = app::TerminalPrinting;

const std::string tooMuchText = "This terminal contains too much text to print at once. Reduce "
                                "its scrollback before printing (4 MiB maximum).";

std::string run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// One field of pdfinfo's "Name:   value" lines.
std::string pdfInfo(const QString &pdf, const std::string &field)
{
    const std::string info = run("pdfinfo", {pdf});
    const std::size_t at = info.find(field + ":");
    if (at == std::string::npos)
        return {};
    std::size_t value = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(value, info.find('\n', value) - value);
}

class TerminalPrintingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    // Prints to a PDF file in the temporary folder; answers its path.
    QString printToPdf(TerminalPrintOperation &operation)
    {
        const QString path = folder.filePath("out.pdf");
        operation.printer().setOutputFormat(QPrinter::PdfFormat);
        operation.printer().setOutputFileName(path);
        EXPECT_TRUE(operation.print());
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(TerminalPrintingTest, TheLimitIsFourMebibytesOfUtf8)
{
    struct Case {
        const char *name;
        std::string text;
        bool accepted;
    };
    std::string threeByteCharacters;
    for (int i = 0; i < 1'398'102; ++i)
        threeByteCharacters += "\u20ac";
    const Case cases[] = {
        {"exactly the limit", std::string(TerminalPrinting::maximumTextBytes, 'x'), true},
        {"one byte more", std::string(TerminalPrinting::maximumTextBytes + 1, 'x'), false},
        {"far fewer characters, more bytes", threeByteCharacters, false},
        {"empty", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.accepted) {
            EXPECT_NE(TerminalPrinting::operation(c.text, "Terminal"), nullptr);
            continue;
        }
        try {
            TerminalPrinting::operation(c.text, "Terminal");
            ADD_FAILURE() << "accepted";
        } catch (const kit::ProfileError &error) {
            EXPECT_EQ(error.message(), tooMuchText);
        }
    }
}

TEST_F(TerminalPrintingTest, TheJobKeepsItsTextExactlyAsGiven)
{
    const std::string text = "no\u00a0break\r\nCRLF\nLF\rCR\u2029end";
    EXPECT_EQ(TerminalPrinting::operation(text, "Terminal")->text(), text);
}

TEST_F(TerminalPrintingTest, EveryLinePrintsOnceInOrderAcrossPages)
{
    std::string text;
    std::string expected;
    for (int i = 1; i <= 150; ++i) {
        text += "line " + std::to_string(i) + " <b>not bold</b>\n";
        expected += "line " + std::to_string(i) + " <b>not bold</b>\n";
    }
    auto operation = TerminalPrinting::operation(text, "Terminal");
    const int pages = operation->pageCount();
    ASSERT_GE(pages, 2);
    const QString pdf = printToPdf(*operation);

    EXPECT_EQ(pdfInfo(pdf, "Pages"), std::to_string(pages));
    EXPECT_EQ(pdfInfo(pdf, "Title"), "Terminal \u2014 Kestrune");
    std::string printed = run("pdftotext", {"-layout", pdf, "-"});
    // Page breaks come out as form feeds and blank lines; the text lines must all be there.
    std::string lines;
    for (std::size_t at = 0; at < printed.size();) {
        std::size_t end = printed.find('\n', at);
        std::string line = printed.substr(at, end - at);
        line.erase(0, line.find_first_not_of("\f "));
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty())
            lines += line + "\n";
        at = end == std::string::npos ? printed.size() : end + 1;
    }
    EXPECT_EQ(lines, expected);
    const std::string firstPage = run("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    EXPECT_NE(firstPage.find("line 1 "), std::string::npos);
    EXPECT_EQ(firstPage.find("line 150"), std::string::npos);
}

TEST_F(TerminalPrintingTest, AnEmptyTerminalPrintsOneBlankPage)
{
    auto operation = TerminalPrinting::operation("", "Terminal");
    EXPECT_EQ(operation->pageCount(), 1);
    const QString pdf = printToPdf(*operation);
    EXPECT_EQ(pdfInfo(pdf, "Pages"), "1");
    EXPECT_EQ(run("pdftotext", {pdf, "-"}).find_first_not_of("\f\n "), std::string::npos);
}

TEST_F(TerminalPrintingTest, NarrowPaperLaysOutSeventyTwoPointsAndLeavesTheSharedSetUpAlone)
{
    QPageLayout &shared = TerminalPrinting::sharedPageSetup();
    const QPageLayout saved = shared;
    shared.setPageSize(QPageSize(QSizeF(100, 400), QPageSize::Point, "narrow"));
    const QPageLayout narrow = shared;

    auto operation = TerminalPrinting::operation("abc def\n", "logs");
    EXPECT_DOUBLE_EQ(operation->layoutWidth(), TerminalPrinting::minimumPrintableWidth);
    const QString pdf = printToPdf(*operation);
    EXPECT_NE(run("pdftotext", {pdf, "-"}).find("abc def"), std::string::npos);
    EXPECT_EQ(pdfInfo(pdf, "Title"), "logs \u2014 Kestrune");
    EXPECT_TRUE(shared.isEquivalentTo(narrow));
    EXPECT_EQ(shared.margins(), QMarginsF());
    shared = saved;
}

TEST_F(TerminalPrintingTest, TheJobHasThirtySixPointMargins)
{
    auto operation = TerminalPrinting::operation("x", "Terminal");
    EXPECT_EQ(operation->printer().pageLayout().margins(QPageLayout::Point), QMarginsF(36, 36, 36, 36));
    const double paperWidth = TerminalPrinting::sharedPageSetup().fullRect(QPageLayout::Point).width();
    EXPECT_DOUBLE_EQ(operation->layoutWidth(), paperWidth - 72);
}

} // namespace
