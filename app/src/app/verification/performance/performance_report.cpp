/*
 * The performance report (performance_report.h).
 */
#include "app/verification/performance/performance_report.h"

#include "app/verification/performance/performance_measures.h"
#include "app/verification/performance/performance_programs.h"

#include "kit/files/private_session_file.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <numeric>

namespace app::verification {

namespace {

template <typename Values, typename Convert>
QJsonArray arrayOf(const Values &values, Convert convert)
{
    QJsonArray array;
    for (const auto &value : values)
        array.append(convert(value));
    return array;
}

QJsonArray plainArray(const auto &values)
{
    return arrayOf(values, [](auto value) { return QJsonValue(double(value)); });
}

QJsonArray pairArrays(const auto &pairs)
{
    return arrayOf(pairs, [](const auto &pair) { return QJsonValue(plainArray(pair)); });
}

double bytesOrZero(const std::optional<std::uint64_t> &bytes) { return double(bytes.value_or(0)); }

QJsonArray sizes(const std::array<QSize, 2> &values, const char *widthKey, const char *heightKey)
{
    return arrayOf(values, [&](QSize size) {
        return QJsonValue(QJsonObject{{widthKey, size.width()}, {heightKey, size.height()}});
    });
}

void addMixedMembers(QJsonObject &report, const PerformanceProfile &profile)
{
    report["mixedChunkRows"] = mixedChunkRows;
    report["mixedDistinctCJKScalars"] = profile.varied ? distinctCJKScalars : 6;
    report["mixedRowBytes"] = mixedRowBytes;
    report["mixedRowsPerChild"] = double(profile.bytesPerChild / mixedRowBytes);
}

double millisecondsOf(double seconds) { return seconds * 1000; }

void addMeasuredMembers(QJsonObject &report, const PerformanceResults &r)
{
    long long output = 0;
    for (const auto &pair : r.batchOutputBytes)
        output = std::accumulate(pair.begin(), pair.end(), output);
    report["maximumObservationGapMilliseconds"] = millisecondsOf(r.maximumObservationGap);
    report["maximumRunLoopGapMilliseconds"] = largestOf(r.batchRunLoopGapMilliseconds);
    report["maximumTickMilliseconds"] = millisecondsOf(r.maximumTick);
    report["nativeInputMilliseconds"] =
        arrayOf(r.latencies, [](double s) { return QJsonValue(millisecondsOf(s)); });
    report["nativeInputP95Milliseconds"] = millisecondsOf(inputP95(r.latencies));
    report["outputBytes"] = double(output);
    report["outputGrids"] = sizes(r.outputGrids, "columns", "rows");
    report["outputWindowPoints"] = sizes(r.outputWindowPoints, "width", "height");
    report["pasteCallMilliseconds"] = millisecondsOf(r.pasteCallSeconds);
    report["peakPendingInputBytes"] = double(r.peakPendingInput);
}

} // namespace

QJsonObject performanceReport(const PerformanceResults &r)
{
    QJsonObject report{
        {"backingScale", r.backingScale},
        {"baseline", r.profile.baseline},
        {"batchCPUSeconds", plainArray(r.batchCPUSeconds)},
        {"batchDurationSeconds", plainArray(r.batchDurationSeconds)},
        {"batchInputCounts", plainArray(r.batchInputCounts)},
        {"batchMaximumRunLoopGapMilliseconds", plainArray(r.batchRunLoopGapMilliseconds)},
        {"batchOutputBytes", pairArrays(r.batchOutputBytes)},
        {"batchPaintCounts", pairArrays(r.batchPaintCounts)},
        {"batchResidentBytes",
         arrayOf(r.batchResidentBytes, [](const auto &b) { return QJsonValue(bytesOrZero(b)); })},
        {"cpuSeconds", r.cpuSeconds},
        {"durationSeconds", r.durationSeconds},
        {"failures", double(r.failures)},
        {"finalResidentBytes", bytesOrZero(r.finalResidentBytes)},
        {"initialResidentBytes", bytesOrZero(r.initialResidentBytes)},
        {"inputLatencyEndpoint", "after main-run-loop Core Animation commit"},
        {"minimumFloodSeconds", r.profile.minimumFloodSeconds},
        {"os", QString::fromStdString(r.os)},
        {"payloadBytesPerChild", double(r.profile.bytesPerChild)},
        {"processors", r.processors},
        {"profile", QString::fromStdString(r.profile.reportName())},
    };
    addMeasuredMembers(report, r);
    if (r.profile.mixed)
        addMixedMembers(report, r.profile);
    return report;
}

void writePerformanceReport(const QJsonObject &report, const std::filesystem::path &path)
{
    const QByteArray text = QJsonDocument(report).toJson(QJsonDocument::Indented);
    kit::PrivateSessionFile::write(std::string_view(text.constData(), std::size_t(text.size())), path,
                                   kit::PrivateSessionFile::newFileMode);
}

std::string performanceLine(const QJsonObject &report)
{
    return "PERFORMANCE " + QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace app::verification
