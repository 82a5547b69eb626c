/*
 * What the performance run measures and how it judges it: the process's processor time and
 * resident size, the counters the heartbeat and the tick probes keep, the input p95 and the nine
 * budget rows in their order.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app::verification {

// The monotonic clock in seconds.
double uptimeSeconds();
// User and system time of the process, in seconds.
double cpuSeconds();
// Resident pages times the page size; absent when /proc/self/statm cannot be read.
std::optional<std::uint64_t> residentBytes();

// What one tick probe or the heartbeat keeps: sums and maxima only.
struct PerformanceCounters {
    long long bytes = 0;
    long long peakPending = 0;
    double maximumTick = 0;
    double maximumHeartbeat = 0;
    double lastHeartbeat = 0;

    void recordTick(std::size_t read, double seconds, std::size_t pending);
    void recordHeartbeat(double now);
};

// A session's tick probe feeding `counters`, which must outlive the session's ticks.
std::function<void(std::size_t, double, std::size_t)> tickProbe(PerformanceCounters &counters);

// The largest value, 0 for none.
double largestOf(const std::vector<double> &values);

// The sample at min(n - 1, floor(n * 0.95)) of the sorted latencies; 999 s with none.
double inputP95(std::vector<double> latencies);

struct BudgetInputs {
    bool pasteResultSeen = false;
    bool pasteReaped = false;
    bool allReaped = false;
    std::vector<double> latencies; // seconds
    double maximumTick = 0; // seconds
    double maximumRunLoopGapMilliseconds = 0;
    long long peakPendingInput = 0;
    std::vector<std::optional<std::uint64_t>> batchResidentBytes;
    bool baseline = false;
    // False in an AddressSanitizer build, whose quarantine keeps freed memory resident: the
    // growth is then reported on row 9's line and passes whatever it is.
    bool residentGrowthEnforced = true;
};

struct BudgetRow {
    bool passed = false;
    std::string sentence;
};

// The nine rows in order; the baseline flag passes rows 5 to 8 whatever they measured. A
// resident sample that could not be taken fails row 9 with its own sentence; unenforced, row 9
// says so and gives the growth.
std::vector<BudgetRow> budgetRows(const BudgetInputs &inputs);

} // namespace app::verification
