/*
 * One output batch of the performance run (performance_run.h): both output children flood their
 * windows while the focused window's echo is timed from the key event to the first time the
 * event loop would block after the frame that shows it; then the batch's records and checks.
 */
#include "app/canvas/terminal_canvas.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/synthetic_input.h"
#include "app/verification/performance/performance_programs.h"
#include "app/verification/performance/performance_run.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr int samplesPerBatch = 10;

struct BatchStart {
    std::array<long long, outputWindowCount> bytes{};
    std::array<std::uint64_t, outputWindowCount> paints{};
    std::array<std::string, outputWindowCount> markers;
    double time = 0;
    double cpuSeconds = 0;
};

// True once the event loop is about to block after this call: connected last, so it runs after
// every handler connected before it in that pass, the backing store's flush included.
Task<bool> waitForCommit()
{
    auto committed = std::make_shared<bool>(false);
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection connection = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [committed] { *committed = true; },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    Task<bool> waiting = waitBounded({100, 1ms}, [committed] { return *committed; });
    const bool done = co_await waiting;
    QObject::disconnect(connection);
    co_return done;
}

bool hasFocus(const PerformanceRun &run)
{
    return run.foregroundWindow->isActiveWindow() && QApplication::focusWidget() == run.foregroundCanvas;
}

Task<> inputSample(PerformanceRun &run, char character)
{
    const double start = uptimeSeconds();
    require(hasFocus(run), "Foreground terminal lost focus during the input measurement");
    require(sendKeyDown(*run.foregroundWindow, characterEvent(char32_t(character))),
            "Foreground terminal lost focus during the input measurement");
    const TerminalSession &session = *run.foreground;
    const std::string echo = std::string("LATENCY:") + character;
    Task<bool> echoed =
        waitBounded({100, 5ms}, [&] { return engineText(session).find(echo) != std::string::npos; });
    require(co_await echoed, "Timed out waiting for the native input echo");
    const std::uint64_t target = session.revision();
    const TerminalCanvas &canvas = *run.foregroundCanvas;
    Task<bool> painted = waitBounded({200, 1ms}, [&] { return canvas.lastDrawnRevision() >= target; });
    require(co_await painted, "Timed out waiting for the native input paint");
    Task<bool> committed = waitForCommit();
    require(co_await committed, "Timed out waiting for the input frame to commit");
    run.results.latencies.push_back(uptimeSeconds() - start);
}

bool floodGoesOn(const PerformanceRun &run)
{
    return std::any_of(run.outputSessions.begin(), run.outputSessions.end(),
                       [](const TerminalSession *session) { return !isReaped(*session); });
}

// Answers the batch's sample count.
Task<int> floodLoop(PerformanceRun &run)
{
    const PerformanceProfile &profile = run.results.profile;
    const double floodStart = uptimeSeconds();
    double lastObservation = floodStart;
    double lastSample = floodStart;
    int samples = 0;
    while (floodGoesOn(run) && uptimeSeconds() < floodStart + profile.floodTimeout) {
        double observation = uptimeSeconds();
        run.results.maximumObservationGap =
            std::max(run.results.maximumObservationGap, observation - lastObservation);
        if (observation - lastSample > profile.sampleInterval && samples < samplesPerBatch) {
            co_await inputSample(run, char('A' + samplesPerBatch * run.batch + samples));
            ++samples;
            lastSample = observation;
        }
        lastObservation = observation;
        co_await pause(16ms);
    }
    co_return samples;
}

BatchStart startBatch(PerformanceRun &run)
{
    BatchStart start;
    for (int index = 0; index < outputWindowCount; ++index) {
        start.bytes[index] = run.output[index].bytes;
        start.paints[index] = run.outputCanvases[index]->paintCount();
        start.markers[index] = floodMarker(run.batch + 1, index + 1);
    }
    start.time = uptimeSeconds();
    start.cpuSeconds = cpuSeconds();
    run.heartbeat.maximumHeartbeat = 0;
    run.heartbeat.lastHeartbeat = start.time;
    return start;
}

void launchOutputChildren(PerformanceRun &run, const BatchStart &start)
{
    const PerformanceProfile &profile = run.results.profile;
    const std::string program = outputProgram(profile.bytesPerChild, profile.minimumFloodSeconds);
    for (int index = 0; index < outputWindowCount; ++index)
        launchFixture(run.model, *run.outputSessions[index], program, {start.markers[index], profile.name},
                      "Output fixture");
}

void recordBatch(PerformanceRun &run, const BatchStart &start, int samples)
{
    PerformanceResults &results = run.results;
    results.batchDurationSeconds.push_back(uptimeSeconds() - start.time);
    results.batchCPUSeconds.push_back(cpuSeconds() - start.cpuSeconds);
    results.batchRunLoopGapMilliseconds.push_back(run.heartbeat.maximumHeartbeat * 1000);
    results.batchInputCounts.push_back(samples);
    std::array<std::uint64_t, outputWindowCount> paints{};
    std::array<long long, outputWindowCount> bytes{};
    for (int index = 0; index < outputWindowCount; ++index) {
        paints[index] = run.outputCanvases[index]->paintCount() - start.paints[index];
        bytes[index] = run.output[index].bytes - start.bytes[index];
    }
    results.batchPaintCounts.push_back(paints);
    results.batchOutputBytes.push_back(bytes);
}

void checkWindowOutput(PerformanceRun &run, const BatchStart &start, int index)
{
    const PerformanceProfile &profile = run.results.profile;
    const TerminalSession &session = *run.outputSessions[index];
    const std::string transcript = engineText(session);
    const std::string name =
        "batch " + std::to_string(run.batch + 1) + " window " + std::to_string(index + 1) + " ";
    const bool contains = transcript.find(start.markers[index]) != std::string::npos;
    run.check(isReaped(session) && session.state() == "Session ended" && contains,
              name + "receives its final marker and reaps its child after clean exit");
    const long long expected =
        profile.bytesPerChild + 4 + static_cast<long long>(start.markers[index].size());
    run.check(run.results.batchOutputBytes.back()[index] == expected, name + "receives every expected byte");
    const auto shows = [&](const std::string &text) { return transcript.find(text) != std::string::npos; };
    const long long rows = profile.bytesPerChild / mixedRowBytes;
    if (profile.varied)
        run.check(shows(variedRowText(rows - 2)) && shows(variedRowText(rows - 1)),
                  name + "decodes two distinct varied Unicode rows");
    else if (profile.mixed)
        run.check(shows(mixedRowText()), name + "decodes wide and combining UTF-8 text");
}

void checkSustainedOutput(PerformanceRun &run)
{
    const PerformanceResults &results = run.results;
    const auto &paints = results.batchPaintCounts.back();
    const bool sustained = results.batchDurationSeconds.back() >= 30 &&
                           results.batchInputCounts.back() == samplesPerBatch &&
                           std::all_of(paints.begin(), paints.end(), [](std::uint64_t p) { return p > 9; });
    run.check(sustained,
              "large batch " + std::to_string(run.batch + 1) +
                  " sustains output for at least 30 seconds with two active canvases and ten input samples");
}

} // namespace

Task<> runOutputBatch(PerformanceRun &run)
{
    const BatchStart start = startBatch(run);
    launchOutputChildren(run, start);
    Task<int> flood = floodLoop(run);
    const int samples = co_await flood;
    recordBatch(run, start, samples);
    for (int index = 0; index < outputWindowCount; ++index)
        checkWindowOutput(run, start, index);
    if (run.results.profile.large)
        checkSustainedOutput(run);
}

} // namespace app::verification
