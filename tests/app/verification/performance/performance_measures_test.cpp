/*
 * The performance run's judgement: the p95 index rule at its edges, the profile names and the
 * baseline flag, and the nine budget rows: the baseline waives rows 5 to 8 and nothing else,
 * the limits' own values, a resident sample that could not be taken, and the resident growth
 * reported but not enforced.
 */
#include "app/verification/performance/performance_measures.h"
#include "app/verification/performance/performance_profile.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace app::verification;

std::vector<double> ascending(int count)
{
    std::vector<double> values(static_cast<std::size_t>(count));
    std::iota(values.begin(), values.end(), 1.0);
    return values;
}

TEST(PerformanceMeasures, P95IsTheLargestSampleUpToTwentyAndTheSecondLargestAtTwentyOne)
{
    struct Case {
        int count;
        double p95;
    };
    for (const Case c : {Case{0, 999}, Case{1, 1}, Case{20, 20}, Case{21, 20}}) {
        std::vector<double> samples = ascending(c.count);
        std::reverse(samples.begin(), samples.end()); // the rule sorts for itself
        EXPECT_EQ(inputP95(samples), c.p95) << c.count;
    }
}

TEST(PerformanceMeasures, ProfileNamesSetTheirFlagsAndAnythingElseIsStandard)
{
    struct Case {
        std::optional<std::string> name;
        bool large, mixed, varied;
        std::string reported;
    };
    for (const Case &c :
         {Case{std::nullopt, false, false, false, "standard"}, Case{"fast", false, false, false, "standard"},
          Case{"large", true, false, false, "large"}, Case{"large-mixed", true, true, false, "large-mixed"},
          Case{"large-mixed-varied", true, true, true, "large-mixed-varied"}}) {
        const PerformanceProfile profile = performanceProfile(c.name, std::nullopt);
        EXPECT_EQ(profile.name, c.name.value_or("standard"));
        EXPECT_EQ(std::tie(profile.large, profile.mixed, profile.varied),
                  std::tie(c.large, c.mixed, c.varied));
        EXPECT_EQ(profile.reportName(), c.reported);
        EXPECT_EQ(profile.bytesPerChild, c.large ? 25165824 : 8388608);
        EXPECT_EQ(profile.minimumFloodSeconds, c.large ? 30 : 0);
    }
    EXPECT_TRUE(performanceProfile(std::nullopt, "1").baseline);
    for (const char *other : {"true", "yes", "01", ""})
        EXPECT_FALSE(performanceProfile(std::nullopt, std::string(other)).baseline) << other;
}

// Every row passes.
BudgetInputs passing()
{
    BudgetInputs inputs;
    inputs.pasteResultSeen = inputs.pasteReaped = inputs.allReaped = true;
    inputs.latencies = {0.01, 0.02};
    inputs.maximumTick = 0.01;
    inputs.maximumRunLoopGapMilliseconds = 20;
    inputs.peakPendingInput = 1000;
    inputs.batchResidentBytes = {100, 200};
    return inputs;
}

std::vector<bool> verdicts(const BudgetInputs &inputs)
{
    std::vector<bool> passed;
    for (const BudgetRow &row : budgetRows(inputs))
        passed.push_back(row.passed);
    return passed;
}

BudgetInputs overEveryLimit()
{
    BudgetInputs inputs = passing();
    inputs.pasteResultSeen = inputs.pasteReaped = inputs.allReaped = false;
    inputs.latencies.clear();
    inputs.maximumTick = 0.05;
    inputs.maximumRunLoopGapMilliseconds = 50;
    inputs.peakPendingInput = 1048577;
    inputs.batchResidentBytes = {0, 33554433};
    return inputs;
}

TEST(PerformanceMeasures, TheBaselineWaivesOnlyTheTimingRows)
{
    EXPECT_EQ(verdicts(passing()), std::vector<bool>(9, true));
    BudgetInputs inputs = overEveryLimit();
    EXPECT_EQ(verdicts(inputs), std::vector<bool>(9, false));
    inputs.baseline = true;
    EXPECT_EQ(verdicts(inputs),
              (std::vector<bool>{false, false, false, false, true, true, true, true, false}));
}

TEST(PerformanceMeasures, TimingLimitsAreStrictAndByteLimitsAllowEquality)
{
    BudgetInputs inputs = passing();
    inputs.latencies = {0.1};
    inputs.peakPendingInput = 1048576;
    inputs.batchResidentBytes = {1000, 1000 + 33554432};
    EXPECT_EQ(verdicts(inputs), (std::vector<bool>{true, true, true, true, false, true, true, true, true}));
    inputs.batchResidentBytes = {5000, 10}; // shrinking passes
    EXPECT_TRUE(budgetRows(inputs)[8].passed);
}

TEST(PerformanceMeasures, AResidentSampleThatWasNotTakenFailsRowNineWithItsOwnSentence)
{
    BudgetInputs inputs = passing();
    inputs.batchResidentBytes = {std::nullopt, std::nullopt};
    const BudgetRow row = budgetRows(inputs)[8];
    EXPECT_FALSE(row.passed);
    EXPECT_EQ(row.sentence, "resident memory could not be measured");
    inputs.batchResidentBytes = {100};
    EXPECT_EQ(budgetRows(inputs)[8].sentence, "repeat output batch resident growth stays within 32 MiB");
    EXPECT_FALSE(budgetRows(inputs)[8].passed);
}

TEST(PerformanceMeasures, UnenforcedResidentGrowthPassesAndSaysSoWithTheGrowth)
{
    BudgetInputs inputs = passing();
    inputs.residentGrowthEnforced = false;
    inputs.batchResidentBytes = {1048576, 1048576 + 100 * 1048576};
    BudgetRow row = budgetRows(inputs)[8];
    EXPECT_TRUE(row.passed);
    EXPECT_EQ(row.sentence, "repeat output batch resident growth stays within 32 MiB: not enforced in this "
                            "AddressSanitizer build, which keeps freed memory resident (grew 100 MiB)");
    inputs.batchResidentBytes = {3 * 1048576, 1048576};
    EXPECT_TRUE(budgetRows(inputs)[8].sentence.ends_with("(grew -2 MiB)"));
    // A sample not taken still fails: there is nothing to report.
    inputs.batchResidentBytes = {std::nullopt, 1048576};
    row = budgetRows(inputs)[8];
    EXPECT_FALSE(row.passed);
    EXPECT_EQ(row.sentence, "resident memory could not be measured");
}

} // namespace
