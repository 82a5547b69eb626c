/*
 * The output fixture run against a pipe: every profile's bytes, chunk and row layout, the rows
 * the varied check looks for, and the C++ row texts agreeing with what the program writes once
 * its colours and padding are taken out; the benchmarks' workload writing the same bytes. And the
 * paste digest.
 */
#include "app/verification/performance/performance_programs.h"

#include "../../../engine/support/terminal_workloads.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace app::verification;

constexpr long long largePayload = 25165824;

std::string runOutput(long long total, const std::string &profile)
{
    QProcess child;
    child.start("/usr/bin/python3", {"-u", "-c", QString::fromStdString(outputProgram(total, 0)),
                                     "FLOOD_COMPLETE_1_2", QString::fromStdString(profile)});
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    return child.readAllStandardOutput().toStdString();
}

// Row `row` of a payload without its colours, padding and line end.
std::string shownRow(const std::string &payload, long long row)
{
    const std::string raw = payload.substr(static_cast<std::size_t>(row * mixedRowBytes), mixedRowBytes);
    EXPECT_EQ(raw.substr(mixedRowBytes - 2), "\r\n");
    std::string text =
        std::regex_replace(raw.substr(0, mixedRowBytes - 2), std::regex("\x1b\\[[0-9;]*m"), "");
    return text.substr(0, text.find_last_not_of('.') + 1);
}

TEST(PerformancePrograms, TheStandardPayloadIsTheAsciiChunkCutShortThenTheMarkerLine)
{
    const std::string out = runOutput(8388608, "standard");
    ASSERT_EQ(out.size(), 8388630u);
    std::string line;
    for (int i = 0; i < 4; ++i)
        line += "0123456789abcdef";
    line += "\r\n";
    std::string chunk;
    for (int i = 0; i < 64; ++i)
        chunk += line;
    ASSERT_EQ(chunk.size(), 4224u);
    EXPECT_EQ(out.substr(0, 4224), chunk);
    EXPECT_EQ(out.substr(4224, 4224), chunk);
    const std::size_t whole = 8388608 / 4224 * 4224;
    EXPECT_EQ(out.substr(whole, 8388608 - whole), chunk.substr(0, 8388608 - whole)); // the last chunk cut
    EXPECT_EQ(out.substr(8388608), "\r\nFLOOD_COMPLETE_1_2\r\n");
}

TEST(PerformancePrograms, MixedRowsAre128BytesAndShowTheCheckedText)
{
    const std::string out = runOutput(largePayload, "large-mixed");
    ASSERT_EQ(out.size(), 25165846u);
    EXPECT_EQ(out.substr(0, 128), out.substr(128 * 1000, 128));
    EXPECT_EQ(shownRow(out, 0), mixedRowText() + " "); // the space before the reset
    EXPECT_EQ(mixedRowText(), "\u6f22\u5b57 e\u0301 \u65e5\u672c q\u0308 \u4e2d\u6587 a\u0304");
}

TEST(PerformancePrograms, VariedRowsCarryTheirNumberAndTheLastTwoAreTheCheckedOnes)
{
    const std::string out = runOutput(largePayload, "large-mixed-varied");
    ASSERT_EQ(out.size(), 25165846u);
    const long long rows = largePayload / mixedRowBytes;
    for (const long long row : {0LL, 1LL, 31LL, 32LL, 8191LL, rows - 2, rows - 1})
        EXPECT_EQ(shownRow(out, row), variedRowText(row)) << row;
    EXPECT_TRUE(variedRowText(196606).ends_with("0002fffe"));
    EXPECT_TRUE(variedRowText(196607).ends_with("0002ffff"));
    // Characters wrap round the 8192 scalars: row 0 and the row 8192 after it differ only by number.
    EXPECT_EQ(variedRowText(0).substr(0, 20), variedRowText(8192).substr(0, 20));
    EXPECT_NE(variedRowText(0), variedRowText(1));
    EXPECT_EQ(out.substr(static_cast<std::size_t>(largePayload)), "\r\nFLOOD_COMPLETE_1_2\r\n");
}

// The benchmarks' workload stands for the run's output: the same bytes, row for row.
TEST(PerformancePrograms, TheBenchmarkWorkloadWritesTheFixturesBytes)
{
    constexpr std::size_t compared = 65536;
    for (const bool varied : {false, true}) {
        const std::string out = runOutput(2 * compared, varied ? "large-mixed-varied" : "large-mixed");
        EXPECT_EQ(workloads::performanceRows(compared, varied), out.substr(0, compared)) << varied;
    }
}

TEST(PerformancePrograms, ThePasteDigestOfTwoMebibytesOfP)
{
    EXPECT_EQ(sha256Hex(std::string(2097152, 'P')),
              "f8abaaf7f99884fe846a3bcfe579f5aa8eb1a08adb774c6ea42399f8971340e7");
}

} // namespace
