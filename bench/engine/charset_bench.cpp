/*
 * Character-set conversion throughput: decoding a single-byte page (a table lookup per byte) and
 * UTF-8, and encoding into a single-byte page (a binary search per code point) and UTF-8.
 */
#include "charset/charset.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

/* 4 KiB of mixed Latin text in the given page's bytes. */
std::string sampleBytes(int charset)
{
    const std::vector<uint32_t> line = {'c', 'a', 'f', 0xE9, ' ', 'r', 0xE9, 's', 'u', 'm',
                                        0xE9, ' ', 0xFC, 'b', 'e', 'r', ' ', 0xC5, ' ', '\n'};
    std::vector<uint32_t> text;
    while (text.size() < 4096)
        text.insert(text.end(), line.begin(), line.end());
    std::string out(text.size() * 6, '\0');
    const uint32_t *in = text.data();
    int inlen = static_cast<int>(text.size());
    out.resize(charset_from_unicode(&in, &inlen, out.data(), static_cast<int>(out.size()),
                                    charset, nullptr, "?", 1));
    return out;
}

void decode(benchmark::State &state, int charset)
{
    const std::string bytes = sampleBytes(charset);
    std::vector<uint32_t> out(bytes.size());
    for (auto _ : state) {
        const char *in = bytes.data();
        int inlen = static_cast<int>(bytes.size());
        benchmark::DoNotOptimize(charset_to_unicode(&in, &inlen, out.data(),
                                                    static_cast<int>(out.size()), charset,
                                                    nullptr, nullptr, 0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void encode(benchmark::State &state, int charset)
{
    const std::string bytes = sampleBytes(CS_UTF8);
    std::vector<uint32_t> text(bytes.size());
    const char *src = bytes.data();
    int srclen = static_cast<int>(bytes.size());
    text.resize(charset_to_unicode(&src, &srclen, text.data(), static_cast<int>(text.size()),
                                   CS_UTF8, nullptr, nullptr, 0));
    std::string out(text.size() * 6, '\0');
    for (auto _ : state) {
        const uint32_t *in = text.data();
        int inlen = static_cast<int>(text.size());
        benchmark::DoNotOptimize(charset_from_unicode(&in, &inlen, out.data(),
                                                      static_cast<int>(out.size()), charset,
                                                      nullptr, "?", 1));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK_CAPTURE(decode, iso8859_1, CS_ISO8859_1);
BENCHMARK_CAPTURE(decode, utf8, CS_UTF8);
BENCHMARK_CAPTURE(encode, iso8859_1, CS_ISO8859_1);
BENCHMARK_CAPTURE(encode, utf8, CS_UTF8);
