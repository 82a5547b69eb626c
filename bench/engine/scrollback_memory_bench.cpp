/*
 * Memory taken by each line that scrolls into the scrollback: plain 80-column log text and
 * coloured `ls` columns, into stores of 10,000 and 100,000 lines, filled once and with a million
 * lines churned through. What the same terminal held with its scrollback empty is subtracted
 * from what it holds at the end and divided by the lines the store reports holding: bytes in
 * use (what the allocator handed out), heap growth (what it took from the system, slack in its
 * blocks included), resident growth (the pages the process holds), which the goals (under 100
 * bytes a plain line, 130 a coloured one) are judged on, and the blocks the store has mapped.
 * The store maps its blocks itself, so the first two show only what the allocator adds beside
 * it. The peer's figures come from tmux_history_bench.cpp.
 */
#include "scrollback_texts.h"

#include "bridge/kx_terminal.h"
#include "terminal/terminal.h"

#include <tidewell/kx.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <string>

namespace {

using namespace scrollback_texts;

constexpr size_t kRead = 4096;

struct MemoryNow {
    double in_use;
    double heap;
    double resident;
};

MemoryNow memoryNow()
{
    const struct mallinfo2 info = mallinfo2();
    return {double(info.uordblks + info.hblkhd), double(info.arena + info.hblkhd),
            residentBytes("/proc/self/statm")};
}

void BM_ScrollbackBytesPerLine(benchmark::State &state, const Text &kind)
{
    const int kept = int(state.range(0));
    const int passes = int(state.range(1) / kept);
    const std::string text = fillingText(kind, kept);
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

BENCHMARK_CAPTURE(BM_ScrollbackBytesPerLine, plain, kPlain)->Apply(storeSizes);
BENCHMARK_CAPTURE(BM_ScrollbackBytesPerLine, coloured, kColoured)->Apply(storeSizes);

}  // namespace
