/*
 * Memory taken by each line of plain text that scrolls into the scrollback, with 10,000 and
 * 100,000 lines kept: what the same terminal held with its scrollback empty, subtracted from
 * what it holds once the store is full, divided by the lines it stores. Three figures: bytes in
 * use (what the allocator handed out), heap growth (what it took from the system, slack in its
 * blocks included) and resident growth (the pages the process holds), which the goal of under
 * 100 bytes a line is judged on.
 */
#include "support/terminal_workloads.h"

#include <tidewell/kx.h>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 24;
constexpr size_t kRead = 4096;
constexpr double kResidentGoal = 100;

/* Plain log text cut to exactly `count` lines of at most 80 columns. */
std::string plainLines(int count)
{
    std::string out;
    int lines = 0;
    /* The log's lines average well over 120 bytes, so grow it until it holds enough lines. */
    for (size_t bytes = size_t(count) * 200; lines < count; bytes *= 2) {
        const std::string log = workloads::wrappedLog(bytes);
        out.clear();
        lines = 0;
        for (size_t at = 0; lines < count && at < log.size(); lines++) {
            const size_t end = log.find("\r\n", at);
            out += log.substr(at, std::min<size_t>(end - at, 80)) + "\r\n";
            at = end + 2;
        }
    }
    return out;
}

struct MemoryNow {
    double in_use;
    double heap;
    double resident;
};

MemoryNow memoryNow()
{
    const struct mallinfo2 info = mallinfo2();
    long pages = 0, resident = 0;
    if (FILE *statm = fopen("/proc/self/statm", "r")) {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return {double(info.uordblks + info.hblkhd), double(info.arena + info.hblkhd),
            double(resident) * double(sysconf(_SC_PAGESIZE))};
}

void BM_ScrollbackBytesPerLine(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const std::string text = plainLines(lines + kRows + 1);
    MemoryNow before{}, after{};
    for (auto _ : state) {
        kx_terminal *t = kx_terminal_new(80, kRows);
        kx_terminal_set_option(t, "savelines", lines);
        kx_terminal_apply_options(t, 0);
        kx_terminal_render(t);
        malloc_trim(0);
        before = memoryNow();
        /* In reads the size a pseudo-terminal hands over, so no copy of the whole text counts. */
        for (size_t at = 0; at < text.size(); at += kRead)
            kx_terminal_feed(t, text.data() + at, std::min(kRead, text.size() - at));
        after = memoryNow();
        kx_terminal_free(t);
    }
    /* lines + 2 scrolled off the screen: the store is full. */
    const double stored = lines;
    state.counters["in_use_per_line"] = (after.in_use - before.in_use) / stored;
    state.counters["heap_per_line"] = (after.heap - before.heap) / stored;
    const double resident = (after.resident - before.resident) / stored;
    state.counters["resident_per_line"] = resident;
    state.SetLabel(resident < kResidentGoal ? "resident within the goal" : "resident over the goal");
}
BENCHMARK(BM_ScrollbackBytesPerLine)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
