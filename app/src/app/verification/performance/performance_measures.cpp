/*
 * The performance run's measurements and budget rows (performance_measures.h).
 */
#include "app/verification/performance/performance_measures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace app::verification {

namespace {

constexpr std::uint64_t residentGrowthLimit = 33554432;
constexpr long long pendingLimit = 1048576;

BudgetRow residentRow(const std::vector<std::optional<std::uint64_t>> &samples, bool enforced)
{
    const std::string sentence = "repeat output batch resident growth stays within 32 MiB";
    if (samples.size() != 2)
        return {false, sentence};
    if (!samples[0] || !samples[1])
        return {false, "resident memory could not be measured"};
    if (!enforced) {
        const long long growth = std::llround((double(*samples[1]) - double(*samples[0])) / 1048576.0);
        return {true, sentence +
                          ": not enforced in this AddressSanitizer build, which keeps freed memory "
                          "resident (grew " +
                          std::to_string(growth) + " MiB)"};
    }
    return {*samples[1] <= *samples[0] + residentGrowthLimit, sentence};
}

} // namespace

double uptimeSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = static_cast<std::int64_t>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec;
    const auto micros = static_cast<std::int64_t>(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec;
    return static_cast<double>(seconds) + static_cast<double>(micros) / 1000000.0;
}

std::optional<std::uint64_t> residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0;
    std::uint64_t resident = 0;
    const long page = sysconf(_SC_PAGESIZE);
    if (!(statm >> size >> resident) || page <= 0)
        return std::nullopt;
    return resident * static_cast<std::uint64_t>(page);
}

void PerformanceCounters::recordTick(std::size_t read, double seconds, std::size_t pending)
{
    bytes += static_cast<long long>(read);
    peakPending = std::max(peakPending, static_cast<long long>(pending));
    maximumTick = std::max(maximumTick, seconds);
}

void PerformanceCounters::recordHeartbeat(double now)
{
    maximumHeartbeat = std::max(maximumHeartbeat, now - lastHeartbeat);
    lastHeartbeat = now;
}

std::function<void(std::size_t, double, std::size_t)> tickProbe(PerformanceCounters &counters)
{
    return [&counters](std::size_t read, double seconds, std::size_t pending) {
        counters.recordTick(read, seconds, pending);
    };
}

double largestOf(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double inputP95(std::vector<double> latencies)
{
    if (latencies.empty())
        return 999;
    std::sort(latencies.begin(), latencies.end());
    const auto count = latencies.size();
    const auto index = std::min(count - 1, static_cast<std::size_t>(std::trunc(double(count) * 0.95)));
    return latencies[index];
}

std::vector<BudgetRow> budgetRows(const BudgetInputs &in)
{
    const bool waived = in.baseline;
    return {
        {in.pasteResultSeen, "backpressure preserves every accepted paste byte through delayed reads"},
        {in.pasteReaped, "backpressure fixture exits and reaps normally"},
        {in.allReaped, "all fixture children are reaped, including the foreground echo child"},
        {!in.latencies.empty(), "native input latency is measured during sustained output"},
        {waived || inputP95(in.latencies) < 0.1, "native input-to-display p95 remains below 100 ms"},
        {waived || in.maximumTick < 0.05, "terminal processing ticks remain below 50 ms"},
        {waived || in.maximumRunLoopGapMilliseconds < 50,
         "sustained-output run-loop gaps remain below 50 ms"},
        {waived || in.peakPendingInput <= pendingLimit, "stalled-child pending input remains within 1 MiB"},
        residentRow(in.batchResidentBytes, in.residentGrowthEnforced),
    };
}

} // namespace app::verification
