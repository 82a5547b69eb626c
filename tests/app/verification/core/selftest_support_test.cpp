/*
 * The marker tests of the verification runs over terminal text: a marker ended by either line
 * ending, a line that is exactly the marker, which the echoed command that prints it never
 * is, and the same judged with every line break and the padding of a line.
 */
#include "app/verification/core/selftest_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::verification::containsLine;
using app::verification::hasExactLine;
using app::verification::hasTrimmedLine;

constexpr char marker[] = "NATIVE_APP_SSH_OK";

TEST(MarkerLines, AnExactLineIsTheWholeLineBetweenLineFeeds)
{
    const std::string echoed = "TIDEWELL_FIXTURE_READY> printf '\\nNATIVE_APP_SSH_OK\\n'; exit";
    const struct {
        const char *name;
        std::string text;
        bool exact;
    } cases[] = {
        {"the printed marker after the echo", echoed + "\n\nNATIVE_APP_SSH_OK\nlogout", true},
        {"the marker as the first line", "NATIVE_APP_SSH_OK\nrest", true},
        {"the marker as the last line", "first\nNATIVE_APP_SSH_OK", true},
        {"the marker alone", marker, true},
        {"the echoed command alone", echoed + "\n", false},
        {"the marker inside a longer line", "xNATIVE_APP_SSH_OK\nNATIVE_APP_SSH_OKx\n", false},
        {"the marker with a carriage return", "NATIVE_APP_SSH_OK\r\n", false},
        {"a part of the marker", "NATIVE_APP_SSH\n", false},
        {"no text", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hasExactLine(c.text, marker), c.exact) << c.name;
    EXPECT_TRUE(hasExactLine("a\n\nb", ""));
}

TEST(MarkerLines, ATrimmedLineIsSplitAtEveryLineBreakAndPaddingIgnored)
{
    const std::string echoed = "TIDEWELL_FIXTURE_READY> printf '\\nNATIVE_%s_DONE\\n' DATA; exit";
    const struct {
        const char *name;
        std::string text;
        bool found;
    } cases[] = {
        {"after CR LF", echoed + "\r\n\r\nNATIVE_DATA_DONE\r\n", true},
        {"padded with spaces and a tab", "  \tNATIVE_DATA_DONE   \n", true},
        {"no-break and ideographic spaces", "\u00a0NATIVE_DATA_DONE\u3000", true},
        {"between carriage returns alone", "a\rNATIVE_DATA_DONE\rb", true},
        {"between vertical tab and form feed", "a\vNATIVE_DATA_DONE\fb", true},
        {"between next-line and line separator", "a\u0085NATIVE_DATA_DONE\u2028b", true},
        {"before a paragraph separator", "NATIVE_DATA_DONE\u2029", true},
        {"the echoed line alone", echoed + "\r\n", false},
        {"after a prompt on its line", "TIDEWELL_FIXTURE_READY> NATIVE_DATA_DONE\r\n", false},
        {"with text after it", "NATIVE_DATA_DONE x\n", false},
        {"a zero-width space beside it", "\u200bNATIVE_DATA_DONE\n", false},
        {"no text", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hasTrimmedLine(c.text, "NATIVE_DATA_DONE"), c.found) << c.name;
}

TEST(MarkerLines, AContainedLineEndsWithEitherLineEnding)
{
    EXPECT_TRUE(containsLine("xNATIVE_APP_SSH_OK\r\n", marker));
    EXPECT_TRUE(containsLine("NATIVE_APP_SSH_OK\n", marker));
    EXPECT_FALSE(containsLine("NATIVE_APP_SSH_OK", marker));
}

} // namespace
