/*
 * Cost of one drawing pass of a terminal canvas: an 80x24 grid full of text in runs of a few
 * colours, with some underlined and wide cells, drawn into an image on the offscreen platform.
 * The pass reads every cell, so it shows what reading the grid costs the painter.
 */
#include "app/canvas/engine_grid_source.h"
#include "app/canvas/terminal_canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <string>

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

void BM_PaintCanvas(benchmark::State &state)
{
    application();
    app::EngineGridSource source(80, 24);
    app::TerminalCanvas canvas(source);
    canvas.resize(canvas.geometry().contentSize(app::GridSize{80, 24}, canvas.cellSize()).toSize());
    source.feed(screenful());
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_PaintCanvas)->Unit(benchmark::kMicrosecond);
