/*
 * The marker tests of the verification runs over terminal text: a marker ended by either line
 * ending, and a line that is exactly the marker, which the echoed command that prints it never
 * is.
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

TEST(MarkerLines, ATrimmedLineEndsAtEveryLineBreakAndDropsOnlyBlanksAroundIt)
{
    const std::string yes = "REMOTE_PTY_YES";
    const std::string echoed =
        "$ printf '\\n'; if test -t 0; then printf 'REMOTE_%s_YES\\n' PTY; else printf "
        "'REMOTE_%s_NO\\n' PTY; fi; exit";
    const struct {
        const char *name;
        std::string text;
        bool found;
    } cases[] = {
        {"after the echoed command, CR LF", echoed + "\r\n\r\nREMOTE_PTY_YES\r\n", true},
        {"spaces and tabs around it", "x\n \t REMOTE_PTY_YES\t \ny", true},
        {"no-break and ideographic spaces", "\u00a0REMOTE_PTY_YES\u3000", true},
        {"ended by a carriage return alone", "a\rREMOTE_PTY_YES\rb", true},
        {"between vertical tab and form feed", "a\vREMOTE_PTY_YES\fb", true},
        {"between next-line and line separator", "a\u0085REMOTE_PTY_YES\u2028b", true},
        {"before a paragraph separator", "REMOTE_PTY_YES\u2029", true},
        {"the echoed command alone", echoed + "\r\n", false},
        {"another character before it", "xREMOTE_PTY_YES\n", false},
        {"another character after it", "REMOTE_PTY_YES.\n", false},
        {"a zero-width space beside it, no separator", "\u200bREMOTE_PTY_YES\n", false},
        {"the other marker", "REMOTE_PTY_NO\n", false},
        {"no text", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hasTrimmedLine(c.text, yes), c.found) << c.name;
}

TEST(MarkerLines, AContainedLineEndsWithEitherLineEnding)
{
    EXPECT_TRUE(containsLine("xNATIVE_APP_SSH_OK\r\n", marker));
    EXPECT_TRUE(containsLine("NATIVE_APP_SSH_OK\n", marker));
    EXPECT_FALSE(containsLine("NATIVE_APP_SSH_OK", marker));
}

} // namespace
