/*
 * Report values as text: numbers that always show a fraction, quoting of texts with quotes,
 * line feeds and control characters, the bracketed lists and the rectangle, and the selection
 * diagnostic line built from them.
 */
#include "app/verification/core/report_text.h"
#include "app/verification/defaultselftest/selection_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace app::verification;

TEST(ReportText, DecimalsAlwaysShowTheirFraction)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {14, "14.0"}, {18, "18.0"}, {0, "0.0"}, {800, "800.0"}, {0.5, "0.5"}, {14.25, "14.25"}, {-2, "-2.0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decimalText(c.value), c.text) << c.value;
}

TEST(ReportText, QuotedTextsEscapeQuotesLineBreaksAndControls)
{
    const struct {
        std::string text;
        const char *quoted;
    } cases[] = {
        {"bc\nvw", R"("bc\nvw")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"it's", R"("it\'s")"},
        {"a\\b", R"("a\\b")"},
        {std::string("\0\t\r", 3), R"("\0\t\r")"},
        {"\x1b[0m\x7f", R"("\u{1B}[0m\u{7F}")"},
        {"x\xc2\x85y", R"("x\u{85}y")"}, // C1 NEL
        {"\xc3\xa9 \xe6\x97\xa5", "\"\xc3\xa9 \xe6\x97\xa5\""}, // printable text stands as it is
        {"", R"("")"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quotedText(c.text), c.quoted) << c.text;
}

TEST(ReportText, ListsAndRectangles)
{
    EXPECT_EQ(quotedList(std::vector<std::string>{}), "[]");
    EXPECT_EQ(quotedList(std::vector<std::string>{"bc\nvw", "a\"b"}), R"(["bc\nvw", "a\"b"])");
    EXPECT_EQ(numberList(std::vector<int>{212, 334}), "[212, 334]");
    EXPECT_EQ(numberList(std::vector<int>{7}), "[7]");
    EXPECT_EQ(rectText(QRectF(0, 0, 800, 577.5)), "(0.0, 0.0, 800.0, 577.5)");
}

TEST(ReportText, TheSelectionDiagnosticLine)
{
    const SelectionDiagnostic diagnostic{{"bc\nvw", "say \"x\""},
                                         "b\n\"c",
                                         QRectF(0, 0, 640, 480),
                                         "DejaVuSansMono",
                                         14,
                                         true,
                                         true,
                                         false,
                                         false};
    EXPECT_EQ(selectionDiagnosticLine(diagnostic),
              R"(SELECTION DIAGNOSTIC copied=["bc\nvw", "say \"x\""] selected="b\n\"c" )"
              R"(canvas=(0.0, 0.0, 640.0, 480.0) font=DejaVuSansMono size=14.0 key=true )"
              R"(active=true hidden=false first=false)");
}

} // namespace
