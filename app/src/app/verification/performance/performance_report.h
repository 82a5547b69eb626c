/*
 * The performance run's report: the values it measured, the JSON object with its sorted keys
 * (30 members, 34 in the mixed profiles), the file written whole in place of any earlier one,
 * and the one "PERFORMANCE " line.
 */
#pragma once

#include "app/verification/performance/performance_profile.h"

#include <QJsonObject>
#include <QSize>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app::verification {

struct PerformanceResults {
    PerformanceProfile profile;
    double backingScale = 1;
    std::vector<double> batchCPUSeconds;
    std::vector<double> batchDurationSeconds;
    std::vector<int> batchInputCounts;
    std::vector<double> batchRunLoopGapMilliseconds;
    std::vector<std::array<long long, 2>> batchOutputBytes;
    std::vector<std::array<std::uint64_t, 2>> batchPaintCounts;
    std::vector<std::optional<std::uint64_t>> batchResidentBytes; // absent: not measured
    double cpuSeconds = 0;
    double durationSeconds = 0;
    long long failures = 0;
    std::optional<std::uint64_t> finalResidentBytes;
    std::optional<std::uint64_t> initialResidentBytes;
    std::vector<double> latencies; // seconds, in the order taken
    double maximumObservationGap = 0; // seconds
    double maximumTick = 0; // seconds
    std::string os;
    std::array<QSize, 2> outputGrids; // columns by rows
    std::array<QSize, 2> outputWindowPoints; // content width by height
    double pasteCallSeconds = 0;
    long long peakPendingInput = 0;
    int processors = 0;
};

// Every measured value; a resident size that was not measured is 0 there.
QJsonObject performanceReport(const PerformanceResults &results);

// Pretty-printed JSON written at `path` by temporary file and rename in its own folder; throws
// std::system_error (a folder, a missing folder) and leaves an earlier file as it was.
void writePerformanceReport(const QJsonObject &report, const std::filesystem::path &path);

// "PERFORMANCE " and the compact JSON.
std::string performanceLine(const QJsonObject &report);

} // namespace app::verification
