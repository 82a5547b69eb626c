/*
 * Width lookups per character as the terminal does them for printed text: Latin text (answered
 * by the range checks), CJK text (one wide-table search) and combining marks (zero-width search),
 * and UTF-8 decoding of a mixed line.
 */
#include "text/utf8.h"
#include "text/wcwidth.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void widths(benchmark::State &state, const std::vector<uint32_t> &text, int (*width_of)(uint32_t))
{
    for (auto _ : state) {
        int total = 0;
        for (uint32_t cp : text)
            total += width_of(cp);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

std::vector<uint32_t> latinLine()
{
    const std::string text = "drwxr-xr-x  2 user group 4096 Jan  1 12:00 caf\xE9 r\xE9sum\xE9.txt ";
    return std::vector<uint32_t>(text.begin(), text.end());
}

std::vector<uint32_t> cjkLine()
{
    std::vector<uint32_t> text;
    for (uint32_t i = 0; i < 80; i++)
        text.push_back(i % 3 == 0 ? 0xAC00 + i : i % 3 == 1 ? 0x4E00 + i : 0x3042 + i % 80);
    return text;
}

std::vector<uint32_t> combiningLine()
{
    std::vector<uint32_t> text;
    for (uint32_t i = 0; i < 40; i++) {
        text.push_back('a' + i % 26);
        text.push_back(0x0300 + i % 0x70);
    }
    return text;
}

void BM_WidthLatin(benchmark::State &state) { widths(state, latinLine(), wcwidth); }
void BM_WidthLatinCjkMode(benchmark::State &state) { widths(state, latinLine(), wcwidth_cjk); }
void BM_WidthCjk(benchmark::State &state) { widths(state, cjkLine(), wcwidth); }
void BM_WidthCombining(benchmark::State &state) { widths(state, combiningLine(), wcwidth); }
BENCHMARK(BM_WidthLatin);
BENCHMARK(BM_WidthLatinCjkMode);
BENCHMARK(BM_WidthCjk);
BENCHMARK(BM_WidthCombining);

void BM_DecodeUtf8MixedLine(benchmark::State &state)
{
    std::string line;
    for (int i = 0; i < 20; i++)
        line += "ab\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80";
    for (auto _ : state) {
        BinarySource src[1];
        BinarySource_init(src, line.data(), line.size());
        uint32_t sum = 0;
        while (get_avail(src) > 0)
            sum += decode_utf8(src, nullptr);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_DecodeUtf8MixedLine);

}  // namespace
