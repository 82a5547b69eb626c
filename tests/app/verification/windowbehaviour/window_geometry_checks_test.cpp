/*
 * The window geometry checks' wire fixture as text: the script's exact 419 bytes with the two
 * lines that announce a batch and print its reply, and the four batches of queries and requests
 * for a requested position, byte for byte; the reply form the child prints. Then the whole group
 * in the check-group harness: without a 2x display it opens no terminal, on one (the program runs
 * once more on the verification driver's 2x screen) all four replies match.
 */
#include "app/verification/windowbehaviour/window_geometry_checks.h"
#include "app/verification/windowbehaviour/two_x_placement.h"

#include "../defaultselftest/check_group_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using app::verification::geometryBatches;
using app::verification::geometryWireScript;
using app::verification::hexText;

TEST(WindowGeometryWire, TheScriptIsElevenLinesOf419BytesWithItsTwoReportLines)
{
    const std::string_view script = geometryWireScript();
    EXPECT_EQ(script.size(), 419u);
    EXPECT_EQ(std::ranges::count(script, '\n'), 10) << "eleven lines, none after the last";
    EXPECT_NE(script.back(), '\n');
    EXPECT_TRUE(script.starts_with("import os, select, sys, tty\ntty.setraw(0)\n"));
    // The escapes stay for python to turn into CR LF.
    EXPECT_NE(script.find("    os.write(1, ('GEOM_READY_%d\\r\\n' % number).encode())\n"), std::string::npos);
    EXPECT_NE(script.find("    if os.read(0, 1) != b'x':\n        break\n"), std::string::npos);
    EXPECT_NE(script.find(
                  "    while select.select([0], [], [], 0.4)[0]:\n        reply.extend(os.read(0, 1024))\n"),
              std::string::npos);
    EXPECT_TRUE(script.ends_with(
        "    os.write(1, ('GEOM_RESULT_%d:%s\\r\\n' % (number, reply.hex() or 'NONE')).encode())"));
    EXPECT_EQ(script.find('\r'), std::string::npos);
}

TEST(WindowGeometryWire, TheFourBatchesAskInTheirOrderAndMoveToTheRequestedPoint)
{
    const std::array<std::string, 4> batches = geometryBatches(1080, 95);
    EXPECT_EQ(batches[0], "\x1b[13t\x1b[14t\x1b[18t");
    EXPECT_EQ(batches[1], "\x1b[3;1080;95t\x1b[4;800;1200t\x1b[13t\x1b[14t");
    EXPECT_EQ(batches[2], "\x1b[14t\x1b[13t");
    EXPECT_EQ(batches[3], "\x1b[13t\x1b[14t");
    EXPECT_EQ(geometryBatches(80, 70)[1].substr(0, 10), "\x1b[3;80;70t");
}

TEST(WindowGeometryWire, RepliesAreComparedAsLowerCaseHexadecimal)
{
    EXPECT_EQ(hexText("\x1b[8;24;80t"), "1b5b383b32343b383074");
    EXPECT_EQ(hexText(std::string("\x00\xff\x7f", 3)), "00ff7f");
    EXPECT_EQ(hexText(""), "");
}

TEST(WindowGeometryChecks, AllFourRepliesMatchOnA2xDisplayAndNoTerminalOpensWithoutOne)
{
    const app_test::CheckGroupLeftovers result =
        app_test::runCheckGroupCountingLeftovers(app::verification::windowGeometryChecks);
    if (!app::verification::chosenTwoXScreen()) {
        EXPECT_EQ(result.report.thrown, "Window geometry verification needs a logged-in 2x display");
        EXPECT_TRUE(result.report.passes.empty());
        EXPECT_EQ(result.windows, 0u);
        return;
    }
    app_test::expectGroupPasses(result.report);
    ASSERT_EQ(result.report.passes.size(), 4u);
    EXPECT_EQ(result.report.passes[0],
              "Default withholds geometry replies and preserves the exact 80\u00D724 grid report");
    EXPECT_TRUE(result.report.passes[1].ends_with(", position 80,70, canvas 1200\u00D7800, PTY 67\u00D718"))
        << result.report.passes[1];
    EXPECT_EQ(result.report.passes[3], "Live reblocking withholds both geometry replies");
}

} // namespace
