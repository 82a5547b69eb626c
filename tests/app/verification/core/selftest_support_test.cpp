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

TEST(MarkerLines, AContainedLineEndsWithEitherLineEnding)
{
    EXPECT_TRUE(containsLine("xNATIVE_APP_SSH_OK\r\n", marker));
    EXPECT_TRUE(containsLine("NATIVE_APP_SSH_OK\n", marker));
    EXPECT_FALSE(containsLine("NATIVE_APP_SSH_OK", marker));
}

} // namespace
