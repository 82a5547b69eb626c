/*
 * Cost of the display-time transformations per 80-column line: a line with nothing to
 * reorder (one pass of type lookups), mixed Hebrew and Latin text, and Arabic shaping.
 */
#include "bidi/bidi.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr size_t columns = 80;

std::vector<bidi_char> lineFrom(const std::vector<uint32_t> &pattern)
{
    std::vector<bidi_char> line;
    for (size_t i = 0; i < columns; i++) {
        const uint32_t cp = pattern[i % pattern.size()];
        line.push_back({cp, cp, static_cast<uint16_t>(i), 1});
    }
    return line;
}

void reorder(benchmark::State &state, const std::vector<uint32_t> &pattern)
{
    BidiContext *ctx = bidi_new_context();
    const std::vector<bidi_char> original = lineFrom(pattern);
    std::vector<bidi_char> line = original;
    for (auto _ : state) {
        line = original;
        do_bidi(ctx, line.data(), line.size());
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * columns));
    bidi_free_context(ctx);
}

void BM_BidiLatinLine(benchmark::State &state)
{
    const std::string text = "drwxr-xr-x  2 user group 4096 Jan  1 12:00 src/ (42) ";
    reorder(state, std::vector<uint32_t>(text.begin(), text.end()));
}
BENCHMARK(BM_BidiLatinLine);

void BM_BidiMixedLine(benchmark::State &state)
{
    reorder(state, {'a', 'b', ' ', 0x05D0, 0x05D1, 0x05D2, ' ', '(', '1', '2', ')', ' ',
                    0x05D3, '.', ' '});
}
BENCHMARK(BM_BidiMixedLine);

void BM_ShapeArabicLine(benchmark::State &state)
{
    const std::vector<bidi_char> from = lineFrom({0x0628, 0x0644, 0x0627, 0x0645, ' ', 0x0633});
    std::vector<bidi_char> to(from.size());
    for (auto _ : state) {
        do_shape(from.data(), to.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * columns));
}
BENCHMARK(BM_ShapeArabicLine);

}  // namespace
