/*
 * Cost of one drawing pass of a terminal canvas, drawn into an image on the offscreen platform:
 * an 80x24 grid full of text in runs of a few colours, with some underlined and wide cells; and
 * the performance run's output canvas, 240x80 cells of its varied rows at 9 points, whose
 * repaint must stay within 12 ms (p99) for two output sessions to share one pass of the event
 * loop. The pass reads every cell, so it shows what reading the grid costs the painter. The
 * scrolling case feeds a new screenful of varied rows before each pass (untimed), as the run's
 * sustained output does, so every row is new text while its characters come round again.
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

// Draws the grid of `bytes` again and again, each pass after `between` has fed the next
// output, the first `warmingPasses` untimed; the counter "p99_ms" is the 99th percentile of the
// timed passes' wall time.
void paint(benchmark::State &state, app::GridSize grid, double points, const std::string &bytes,
           const std::function<void(app::EngineGridSource &)> &between = {}, int warmingPasses = 0)
{
    application();
    app::EngineGridSource source(grid.columns, grid.rows);
    app::TerminalCanvas canvas(source);
    if (points > 0)
        canvas.applyDefaultFontSize(points);
    canvas.resize(canvas.geometry().contentSize(grid, canvas.cellSize()).toSize());
    source.feed(bytes);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < warmingPasses; ++pass) {
        between(source);
        canvas.render(&image);
    }
    std::vector<double> passes;
    for (auto _ : state) {
        if (between)
            between(source);
        const auto start = std::chrono::steady_clock::now();
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        const std::chrono::duration<double, std::milli> pass = std::chrono::steady_clock::now() - start;
        passes.push_back(pass.count());
    }
    std::sort(passes.begin(), passes.end());
    state.counters["p99_ms"] = passes[std::min(passes.size() - 1, passes.size() * 99 / 100)];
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

void BM_PaintScrollingVariedRows240x80(benchmark::State &state)
{
    constexpr std::size_t screenBytes = 128 * 80;
    const std::string output = workloads::performanceRows(screenBytes * 64, true);
    std::size_t next = 0;
    // One untimed round of the whole output fills the canvas's caches, as the run's first batch
    // does.
    paint(
        state, app::GridSize{240, 80}, 9, {},
        [&](app::EngineGridSource &source) {
            source.feed(std::string_view(output).substr(next, screenBytes));
            next = (next + screenBytes) % output.size();
        },
        int(output.size() / screenBytes));
}

} // namespace

BENCHMARK(BM_PaintCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintVariedRows240x80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScrollingVariedRows240x80)->Unit(benchmark::kMillisecond);
