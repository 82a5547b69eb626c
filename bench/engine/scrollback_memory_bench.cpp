/*
 * Heap taken by each line of plain text that scrolls into the scrollback (its compressed form
 * and the store's share), with 10,000 and 100,000 lines kept: the heap in use after the
 * scrollback has filled, less what the same terminal used with its scrollback empty.
 */
#include "support/terminal_workloads.h"

#include <tidewell/kx.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

namespace {

/* Plain log text cut to lines of at most 80 columns. */
std::string plainLines(int count)
{
    const std::string log = workloads::wrappedLog(size_t(count) * 120);
    std::string out;
    int lines = 0;
    for (size_t at = 0; lines < count && at < log.size(); lines++) {
        const size_t end = log.find("\r\n", at);
        out += log.substr(at, std::min<size_t>(end - at, 80)) + "\r\n";
        at = end + 2;
    }
    return out;
}

void BM_ScrollbackBytesPerLine(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const std::string text = plainLines(lines + 24);
    double per_line = 0;
    for (auto _ : state) {
        kx_terminal *t = kx_terminal_new(80, 24);
        kx_terminal_set_option(t, "savelines", lines);
        kx_terminal_apply_options(t, 0);
        kx_terminal_render(t);
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        kx_terminal_feed(t, text.data(), text.size());
        const size_t after = mallinfo2().uordblks;
        per_line = double(after - before) / lines; /* lines + 1 scrolled off: the store is full */
        kx_terminal_free(t);
    }
    state.counters["bytes_per_line"] = per_line;
}
BENCHMARK(BM_ScrollbackBytesPerLine)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
