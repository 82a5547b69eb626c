/*
 * The performance report: its member sets in sorted order (30, 34 in the mixed profiles), the
 * values the empty and the mixed cases give, the compact line carrying the file's members, and
 * a write that fails on a folder or a missing folder and leaves an earlier report whole.
 */
#include "app/verification/performance/performance_report.h"

#include "app/verification/core/selftest_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

using namespace app::verification;

const QStringList commonMembers{"backingScale",
                                "baseline",
                                "batchCPUSeconds",
                                "batchDurationSeconds",
                                "batchInputCounts",
                                "batchMaximumRunLoopGapMilliseconds",
                                "batchOutputBytes",
                                "batchPaintCounts",
                                "batchResidentBytes",
                                "cpuSeconds",
                                "durationSeconds",
                                "failures",
                                "finalResidentBytes",
                                "initialResidentBytes",
                                "inputLatencyEndpoint",
                                "maximumObservationGapMilliseconds",
                                "maximumRunLoopGapMilliseconds",
                                "maximumTickMilliseconds",
                                "minimumFloodSeconds",
                                "nativeInputMilliseconds",
                                "nativeInputP95Milliseconds",
                                "os",
                                "outputBytes",
                                "outputGrids",
                                "outputWindowPoints",
                                "pasteCallMilliseconds",
                                "payloadBytesPerChild",
                                "peakPendingInputBytes",
                                "processors",
                                "profile"};
const QStringList mixedMembers{"mixedChunkRows", "mixedDistinctCJKScalars", "mixedRowBytes",
                               "mixedRowsPerChild"};

PerformanceResults results(const char *profile)
{
    PerformanceResults r;
    r.profile = performanceProfile(std::string(profile), "1");
    r.batchOutputBytes = {{8388630, 8388630}, {8388630, 8388629}};
    r.batchResidentBytes = {100, std::nullopt};
    r.latencies = {0.002, 0.001};
    r.outputGrids = {QSize(80, 24), QSize(81, 25)};
    return r;
}

TEST(PerformanceReport, MembersAreTheTableSortedWithTheMixedOnesInTheMixedProfilesOnly)
{
    struct Case {
        const char *profile;
        int members;
    };
    for (const Case c :
         {Case{"standard", 30}, Case{"large", 30}, Case{"large-mixed", 34}, Case{"large-mixed-varied", 34}}) {
        const std::string line = performanceLine(performanceReport(results(c.profile)));
        QStringList expected = commonMembers;
        if (c.members == 34)
            expected += mixedMembers;
        expected.sort();
        const QJsonObject object =
            QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(12))).object();
        EXPECT_EQ(object.keys(), expected) << c.profile;
        // Printed in sorted order: each key's position is after the one before it.
        qsizetype last = -1;
        for (const QString &key : expected) {
            const qsizetype at = QString::fromStdString(line).indexOf("\"" + key + "\":");
            EXPECT_GT(at, last) << key.toStdString();
            last = at;
        }
    }
}

TEST(PerformanceReport, ValuesOfTheEmptyAndMixedCases)
{
    PerformanceResults empty = results("standard");
    empty.latencies.clear();
    QJsonObject report = performanceReport(empty);
    EXPECT_EQ(report["nativeInputMilliseconds"].toArray().size(), 0);
    EXPECT_EQ(report["nativeInputP95Milliseconds"].toDouble(), 999000);
    EXPECT_EQ(report["maximumRunLoopGapMilliseconds"].toDouble(), 0);
    EXPECT_EQ(report["outputBytes"].toDouble(), 4 * 8388630.0 - 1);
    EXPECT_EQ(report["batchResidentBytes"].toArray(), (QJsonArray{100, 0}));
    EXPECT_EQ(report["outputGrids"].toArray()[1].toObject(), (QJsonObject{{"columns", 81}, {"rows", 25}}));
    EXPECT_EQ(report["inputLatencyEndpoint"].toString(), "after main-run-loop Core Animation commit");

    report = performanceReport(results("large-mixed"));
    EXPECT_EQ(report["mixedDistinctCJKScalars"].toInt(), 6);
    EXPECT_EQ(report["mixedRowsPerChild"].toInt(), 196608);
    EXPECT_EQ(report["profile"].toString(), "large-mixed");
    report = performanceReport(results("large-mixed-varied"));
    EXPECT_EQ(report["mixedDistinctCJKScalars"].toInt(), 8192);
    // Latencies in the order taken, not sorted.
    EXPECT_EQ(report["nativeInputMilliseconds"].toArray(), (QJsonArray{2.0, 1.0}));
    EXPECT_EQ(performanceReport(results("other"))["profile"].toString(), "standard");
}

class ReportFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder =
            std::filesystem::temp_directory_path() / ("performance-report-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(ReportFileTest, TheFileHoldsTheLinesMembersAndAFailedWriteKeepsTheEarlierReport)
{
    const QJsonObject report = performanceReport(results("standard"));
    const std::filesystem::path path = folder / "report.json";
    writePerformanceReport(report, path);
    const std::string written = readWholeFile(path.string()).value();
    EXPECT_NE(written.find('\n'), std::string::npos); // pretty-printed
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(written)).object(), report);

    std::filesystem::create_directory(folder / "taken");
    for (const std::filesystem::path &refused :
         {folder / "taken", folder / "missing" / "report.json", folder / ""})
        EXPECT_THROW(writePerformanceReport(QJsonObject{{"other", 1}}, refused), std::system_error)
            << refused;
    EXPECT_EQ(readWholeFile(path.string()), written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2); // no temporary left
}

} // namespace
