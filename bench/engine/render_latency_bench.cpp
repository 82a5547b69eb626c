/*
 * What the application waits for between a read and a frame: one 100-byte chunk fed, then a
 * finished kx_terminal_render, on an idle screen (a prompt and little else) and on a full one
 * (every cell written, so the chunk scrolls it); and a render with nothing changed. Reported as
 * p50 and p95 in microseconds of the thread's processor time, at 80x24 and 200x60.
 */
#include "support/terminal_workloads.h"
#include "thread_cpu_clock.h"

#include <tidewell/kx.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

enum class screen { idle, full, unchanged };

std::string hundredBytes(unsigned seq)
{
    std::string chunk = "line " + std::to_string(seq) + ": ";
    while (chunk.size() < 98)
        chunk += char('a' + chunk.size() % 26);
    return chunk + "\r\n";
}

void renderLatency(benchmark::State &state, screen kind)
{
    const int cols = int(state.range(0)), rows = int(state.range(1));
    kx_terminal *t = kx_terminal_new(cols, rows);
    if (kind == screen::idle) {
        const std::string prompt = "user@host:~$ ";
        kx_terminal_feed(t, prompt.data(), prompt.size());
    } else {
        const std::string text = workloads::wrappedLog(size_t(cols) * size_t(rows) * 2);
        kx_terminal_feed(t, text.data(), text.size());
    }
    kx_terminal_render(t);

    std::vector<double> samples;
    unsigned seq = 0;
    for (auto _ : state) {
        const auto start = thread_cpu_clock::now();
        if (kind != screen::unchanged) {
            const std::string chunk = hundredBytes(seq++);
            kx_terminal_feed(t, chunk.data(), chunk.size());
        }
        kx_terminal_render(t);
        samples.push_back(
            std::chrono::duration<double, std::micro>(thread_cpu_clock::now() - start)
                .count());
        if (kind == screen::idle && seq % unsigned(rows - 2) == 0)
            kx_terminal_feed(t, "\x1b[H\x1b[2J", 7); /* stays idle: never scrolls */
        kx_terminal_tick();
    }
    std::sort(samples.begin(), samples.end());
    state.counters["p50_us"] = samples[samples.size() / 2];
    state.counters["p95_us"] = samples[samples.size() * 95 / 100];
    kx_terminal_free(t);
}

void BM_RenderIdleScreen(benchmark::State &state) { renderLatency(state, screen::idle); }
void BM_RenderFullScreen(benchmark::State &state) { renderLatency(state, screen::full); }
void BM_RenderUnchanged(benchmark::State &state) { renderLatency(state, screen::unchanged); }
BENCHMARK(BM_RenderIdleScreen)->Args({80, 24})->Args({200, 60})->Iterations(2000);
BENCHMARK(BM_RenderFullScreen)->Args({80, 24})->Args({200, 60})->Iterations(2000);
BENCHMARK(BM_RenderUnchanged)->Args({80, 24})->Args({200, 60})->Iterations(2000);

}  // namespace
