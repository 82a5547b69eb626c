/*
 * Cost of one drawing pass of a terminal canvas, drawn into an image on the offscreen platform:
 * an 80x24 grid full of text in runs of a few colours, with some underlined and wide cells; and
 * the performance run's output canvas, 240x80 cells of its varied rows at 9 points, whose
 * repaint must stay within 12 ms (p99) for two output sessions to share one pass of the event
 * loop. The pass reads every cell, so it shows what reading the grid costs the painter. The
 * scrolling cases feed a shown canvas a new screenful of varied rows before each pass (untimed),
 * as the run's sustained output does, so every row is new text while its characters come round
 * again; each pass draws what that output asked to repaint, as the event loop does.
 */
#include "app/canvas/engine_grid_source.h"
#include "app/canvas/terminal_canvas.h"
#include "support/terminal_workloads.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "app_bench";
    static char *argv[] = {name, nullptr};
    // Kept to the end of the process: Qt's thread storage outlives static destructors.
    static QApplication *made = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *made;
}

// Twenty-four lines of 80 columns: coloured words, an underlined word and a wide character.
std::string screenful()
{
    std::string bytes = "\x1b[H";
    for (int row = 0; row < 24; ++row) {
        std::string line;
        for (int word = 0; line.size() < 60; ++word)
            line += "\x1b[3" + std::to_string(1 + (row + word) % 7) + "mword" +
                    std::to_string(word) + " ";
        line += "\x1b[4munderlined\x1b[24m \xe6\x97\xa5 \x1b[0m";
        bytes += line + (row < 23 ? "\r\n" : "");
    }
    return bytes;
}

// The counter "p99_ms": the 99th percentile of the passes' wall time.
void countPercentile(benchmark::State &state, std::vector<double> passes)
{
    std::sort(passes.begin(), passes.end());
    state.counters["p99_ms"] = passes[std::min(passes.size() - 1, passes.size() * 99 / 100)];
}

double millisecondsOf(const std::function<void()> &pass)
{
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A canvas of `grid` cells at `points` (0: the default size), sized to its grid.
void fit(app::TerminalCanvas &canvas, app::GridSize grid, double points)
{
    if (points > 0)
        canvas.applyDefaultFontSize(points);
    canvas.resize(canvas.geometry().contentSize(grid, canvas.cellSize()).toSize());
}

// Draws the whole grid of `bytes` into an image again and again.
void paint(benchmark::State &state, app::GridSize grid, double points, const std::string &bytes)
{
    application();
    app::EngineGridSource source(grid.columns, grid.rows);
    app::TerminalCanvas canvas(source);
    fit(canvas, grid, points);
    source.feed(bytes);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> passes;
    for (auto _ : state) {
        passes.push_back(millisecondsOf([&] {
            canvas.render(&image);
            benchmark::DoNotOptimize(image.constBits());
        }));
    }
    countPercentile(state, std::move(passes));
}

// Draws what the widgets ask to repaint, through the window's backing store. A repaint asked
// for while drawing (the scroller's own) is drawn in the next round, as the event loop does.
void drawRequestedRepaints()
{
    for (int round = 0; round < 2; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// A shown, active canvas (so no repaint is paced) follows the output `next` feeds it; each pass
// draws the repaints one feed asked for, the first `warmingPasses` untimed.
void follow(benchmark::State &state, app::GridSize grid, double points,
            const std::function<void(app::EngineGridSource &)> &next, int warmingPasses)
{
    application();
    app::EngineGridSource source(grid.columns, grid.rows);
    app::TerminalCanvas canvas(source);
    fit(canvas, grid, points);
    canvas.show();
    canvas.activateWindow();
    for (int round = 0; round < 100 && !canvas.isActiveWindow(); ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!canvas.isActiveWindow()) {
        state.SkipWithError("the canvas's window did not become active");
        return;
    }
    for (int pass = 0; pass < warmingPasses; ++pass) {
        next(source);
        drawRequestedRepaints();
    }
    std::vector<double> passes;
    for (auto _ : state) {
        next(source);
        passes.push_back(millisecondsOf(drawRequestedRepaints));
    }
    countPercentile(state, std::move(passes));
}

void BM_PaintCanvas(benchmark::State &state)
{
    paint(state, app::GridSize{80, 24}, 0, screenful());
}

// More rows than the screen holds, so it shows the last 79 and the cursor's empty line.
void BM_PaintVariedRows240x80(benchmark::State &state)
{
    paint(state, app::GridSize{240, 80}, 9, workloads::performanceRows(128 * 200, true));
}

// A new screenful of varied rows before each pass, after one untimed round of the whole output
// (64 screens) has filled the canvas's caches, as the run's first batch does.
void scrollVariedRows(benchmark::State &state, app::GridSize grid, double points)
{
    const std::size_t screenBytes = 128 * std::size_t(grid.rows);
    const std::string output = workloads::performanceRows(screenBytes * 64, true);
    std::size_t next = 0;
    follow(
        state, grid, points,
        [&](app::EngineGridSource &source) {
            source.feed(std::string_view(output).substr(next, screenBytes));
            next = (next + screenBytes) % output.size();
        },
        int(output.size() / screenBytes));
}

void BM_PaintScrollingVariedRows80x24(benchmark::State &state)
{
    scrollVariedRows(state, app::GridSize{80, 24}, 0);
}

void BM_PaintScrollingVariedRows240x80(benchmark::State &state)
{
    scrollVariedRows(state, app::GridSize{240, 80}, 9);
}

} // namespace

BENCHMARK(BM_PaintCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintVariedRows240x80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScrollingVariedRows80x24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintScrollingVariedRows240x80)->Unit(benchmark::kMillisecond);
