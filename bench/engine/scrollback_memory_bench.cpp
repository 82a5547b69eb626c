/*
 * Memory taken by each line that scrolls into the scrollback: plain 80-column log text and
 * coloured `ls` columns, into stores of 10,000 and 100,000 lines, filled once and with a million
 * lines churned through. What the same terminal held with its scrollback empty is subtracted
 * from what it holds at the end and divided by the lines the store reports holding. Three
 * figures: bytes in use (what the allocator handed out), heap growth (what it took from the
 * system, slack in its blocks included) and resident growth (the pages the process holds), which
 * the goals (under 100 bytes a plain line, 130 a coloured one) are judged on. The store maps its
 * blocks itself, so the first two show what the allocator adds beside it; a fourth figure is the
 * store's own mapped blocks.
 */
#include "support/terminal_workloads.h"

#include "bridge/kx_terminal.h"
#include "terminal/terminal.h"

#include <tidewell/kx.h>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 24, kCols = 80;
constexpr size_t kRead = 4096;

struct Text {
    std::string (*make)(size_t bytes);
    size_t most_bytes_a_line; /* plain lines are cut to the width; coloured ones fit it */
    double goal;
};

const Text kPlain{[](size_t bytes) { return workloads::wrappedLog(bytes); }, kCols, 100};
const Text kColoured{[](size_t bytes) { return workloads::lsColour(bytes, kCols); },
                     std::string::npos, 130};

/* The first `count` lines of the text, each cut to its most bytes. */
std::string linesOf(const Text &text, int count)
{
    std::string out;
    int lines = 0;
    /* Grow the text until it holds enough lines. */
    for (size_t bytes = size_t(count) * 100; lines < count; bytes *= 2) {
        const std::string all = text.make(bytes);
        out.clear();
        lines = 0;
        for (size_t at = 0; lines < count && at < all.size(); lines++) {
            const size_t end = all.find("\r\n", at);
            out += all.substr(at, std::min(end - at, text.most_bytes_a_line)) + "\r\n";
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

/* Arguments: the lines the store keeps, and the lines fed through it (a multiple of those). */
void BM_ScrollbackBytesPerLine(benchmark::State &state, const Text &kind)
{
    const int kept = int(state.range(0));
    const int passes = int(state.range(1) / kept);
    /* Enough lines to fill the store once the screen is full. */
    const std::string text = linesOf(kind, kept + kRows + 1);
    MemoryNow before{}, after{};
    int stored = 0;
    size_t mapped = 0;
    for (auto _ : state) {
        kx_terminal *t = kx_terminal_new(kCols, kRows);
        kx_terminal_set_option(t, "savelines", kept);
        kx_terminal_apply_options(t, 0);
        kx_terminal_render(t);
        malloc_trim(0);
        before = memoryNow();
        /* In reads the size a pseudo-terminal hands over, so no copy of the whole text counts. */
        for (int pass = 0; pass < passes; pass++)
            for (size_t at = 0; at < text.size(); at += kRead)
                kx_terminal_feed(t, text.data() + at, std::min(kRead, text.size() - at));
        after = memoryNow();
        stored = scrollback_count(t->term->scrollback);
        mapped = scrollback_mapped_bytes(t->term->scrollback);
        kx_terminal_free(t);
    }
    state.counters["stored_lines"] = stored;
    state.counters["in_use_per_line"] = (after.in_use - before.in_use) / stored;
    state.counters["heap_per_line"] = (after.heap - before.heap) / stored;
    state.counters["store_per_line"] = double(mapped) / stored;
    const double resident = (after.resident - before.resident) / stored;
    state.counters["resident_per_line"] = resident;
    state.SetLabel(resident < kind.goal ? "resident within the goal" : "resident over the goal");
}

void storeSizes(benchmark::internal::Benchmark *b)
{
    b->Args({10000, 10000})->Args({100000, 100000})->Args({100000, 1000000});
    b->ArgNames({"kept", "fed"})->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_ScrollbackBytesPerLine, plain, kPlain)->Apply(storeSizes);
BENCHMARK_CAPTURE(BM_ScrollbackBytesPerLine, coloured, kColoured)->Apply(storeSizes);

}  // namespace
