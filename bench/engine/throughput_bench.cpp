/*
 * Throughput of a whole terminal through the kx_ interface beside libvterm, in the same run:
 * each workload (tests/engine/support/terminal_workloads.h) at 80x24 and 200x60,
 * fed in 64 KiB reads with a tick after each as the application's loop does, then one render.
 * libvterm gets the same reads with its damage flushed after each and every cell read at the
 * end. Each side is timed in the thread's processor time and the best of the iterations is
 * kept, so a loaded machine moves both alike. Counters: each engine's MB/s and the ratio (ours
 * over libvterm's); the plain-ASCII one also gives a memchr pass over the same bytes, the
 * memory's floor, and our share of its speed. KESTRUNE_BENCH_MIB sets the payload (default
 * 8 MiB), e.g. smaller under callgrind, where
 * --toggle-collect='*feedKx*' counts only our engine.
 */
#include "support/terminal_workloads.h"
#include "thread_cpu_clock.h"

#include <tidewell/kx.h>
#include <vterm.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr size_t READ_BYTES = 64 * 1024;

size_t payloadBytes()
{
    const char *mib = getenv("KESTRUNE_BENCH_MIB");
    const long n = mib ? strtol(mib, nullptr, 10) : 0;
    return size_t(n > 0 ? n : 8) * 1024 * 1024;
}

using seconds = std::chrono::duration<double>;

__attribute__((noinline)) double feedKx(const std::string &payload, int cols, int rows)
{
    const auto start = thread_cpu_clock::now();
    kx_terminal *t = kx_terminal_new(cols, rows);
    for (size_t off = 0; off < payload.size(); off += READ_BYTES) {
        kx_terminal_feed(t, payload.data() + off, std::min(READ_BYTES, payload.size() - off));
        kx_terminal_tick();
    }
    kx_terminal_render(t);
    benchmark::DoNotOptimize(kx_terminal_cell(t, 0, 0)->text[0]);
    kx_terminal_free(t);
    return seconds(thread_cpu_clock::now() - start).count();
}

__attribute__((noinline)) double feedVterm(const std::string &payload, int cols, int rows)
{
    const auto start = thread_cpu_clock::now();
    VTerm *vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen *screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_reset(screen, 1);
    for (size_t off = 0; off < payload.size(); off += READ_BYTES) {
        vterm_input_write(vt, payload.data() + off, std::min(READ_BYTES, payload.size() - off));
        vterm_screen_flush_damage(screen);
    }
    VTermScreenCell cell;
    uint32_t sum = 0;
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < cols; col++) {
            vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
            sum += cell.chars[0];
        }
    benchmark::DoNotOptimize(sum);
    vterm_free(vt);
    return seconds(thread_cpu_clock::now() - start).count();
}

/* Reading every byte and finding none: what no terminal can beat. */
__attribute__((noinline)) double scanMemchr(const std::string &payload)
{
    const auto start = thread_cpu_clock::now();
    for (size_t off = 0; off < payload.size(); off += READ_BYTES)
        benchmark::DoNotOptimize(memchr(payload.data() + off, 0, std::min(READ_BYTES, payload.size() - off)));
    return seconds(thread_cpu_clock::now() - start).count();
}

using workload = std::function<std::string(size_t bytes, int cols, int rows)>;

void sideBySide(benchmark::State &state, const workload &make, bool with_floor = false)
{
    const int cols = int(state.range(0)), rows = int(state.range(1));
    const std::string payload = make(payloadBytes(), cols, rows);
    double ours = 1e9, theirs = 1e9, floor = 1e9;
    for (auto _ : state) {
        ours = std::min(ours, feedKx(payload, cols, rows));
        theirs = std::min(theirs, feedVterm(payload, cols, rows));
        if (with_floor)
            floor = std::min(floor, scanMemchr(payload));
    }
    const double mb = double(payload.size()) / 1e6;
    state.counters["kx_MB/s"] = mb / ours;
    state.counters["vterm_MB/s"] = mb / theirs;
    state.counters["ratio"] = theirs / ours;
    if (with_floor) {
        state.counters["memchr_MB/s"] = mb / floor;
        state.counters["of_memchr"] = floor / ours;
    }
}

void BM_DenseScrolling(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int cols, int) { return workloads::denseScrolling(n, cols); });
}
void BM_AddressedColour(benchmark::State &state)
{
    sideBySide(state, workloads::addressedColourWrites);
}
void BM_MixedUnicode(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int, int) { return workloads::mixedUnicode(n); });
}
void BM_WrappedLog(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int, int) { return workloads::wrappedLog(n); });
}
void BM_LsColour(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int cols, int) { return workloads::lsColour(n, cols); });
}
void BM_PlainAscii(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int, int) { return workloads::plainAscii(n); }, true);
}
void BM_DenseSgr(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int cols, int) { return workloads::denseSgr(n, cols); });
}
void BM_VimRedraw(benchmark::State &state)
{
    sideBySide(state, workloads::vimRedraw);
}
void BM_CombiningMarks(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int, int) { return workloads::combiningMarks(n); });
}

#define SIDE_BY_SIDE(fn)                                                                       \
    BENCHMARK(fn)->Args({80, 24})->Args({200, 60})->Unit(benchmark::kMillisecond)->Iterations(3)
SIDE_BY_SIDE(BM_DenseScrolling);
SIDE_BY_SIDE(BM_AddressedColour);
SIDE_BY_SIDE(BM_MixedUnicode);
SIDE_BY_SIDE(BM_WrappedLog);
SIDE_BY_SIDE(BM_LsColour);
SIDE_BY_SIDE(BM_PlainAscii);
SIDE_BY_SIDE(BM_DenseSgr);
SIDE_BY_SIDE(BM_VimRedraw);
SIDE_BY_SIDE(BM_CombiningMarks);

}  // namespace

namespace {

// The performance run's output rows, at its output windows' grid sizes and the classic one: a
// tick reads up to 256 KiB, so the varied rows must pass at 32 MB/s or more for it to stay
// within 8 ms.
void BM_PerformanceMixedRows(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int, int) { return workloads::performanceRows(n, false); });
}
void BM_PerformanceVariedRows(benchmark::State &state)
{
    sideBySide(state, [](size_t n, int, int) { return workloads::performanceRows(n, true); });
}

#define PERFORMANCE_ROWS(fn)                                                                   \
    BENCHMARK(fn)->Args({80, 24})->Args({200, 60})->Args({240, 80})->Unit(benchmark::kMillisecond)->Iterations(3)
PERFORMANCE_ROWS(BM_PerformanceMixedRows);
PERFORMANCE_ROWS(BM_PerformanceVariedRows);

}  // namespace
