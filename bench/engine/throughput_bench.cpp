/*
 * Throughput of a whole terminal through the kx_ interface: about 20 MiB of child output fed
 * in 64 KiB reads, each followed by a tick as the application's loop does, for dense ASCII
 * scrolling, cursor-addressed colour writes on the alternate screen, and mixed wide and
 * combining Unicode. Reported as bytes per second and as an MB counter per second (MB/s).
 */
#include <tidewell/kx.h>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

constexpr size_t PAYLOAD_BYTES = 20 * 1024 * 1024;
constexpr size_t READ_BYTES = 64 * 1024;

std::string dense_ascii()
{
    std::string out, line;
    for (int i = 0; i < 79; i++)
        line += char('!' + i % 94);
    while (out.size() < PAYLOAD_BYTES)
        out += line + "\r\n";
    return out;
}

std::string addressed_colour_writes()
{
    std::mt19937 rng(1);
    std::string out = "\x1b[?1049h";
    char buf[64];
    while (out.size() < PAYLOAD_BYTES) {
        snprintf(buf, sizeof(buf), "\x1b[%u;%uH\x1b[38;5;%u;48;5;%um", unsigned(rng() % 24 + 1),
                 unsigned(rng() % 72 + 1), unsigned(rng() % 256), unsigned(rng() % 256));
        out += buf;
        out += "word";
    }
    return out + "\x1b[m\x1b[?1049l";
}

std::string mixed_unicode()
{
    /* wide CJK, a base with two combining marks, an emoji, Greek and plain ASCII */
    const std::string pieces[] = {"\xe4\xb8\x80\xe4\xba\x8c", "e\xcc\x81\xcc\xa3",
                                  "\xf0\x9f\x98\x80", "\xce\xb1\xce\xb2", "abc "};
    std::mt19937 rng(2);
    std::string out;
    size_t col = 0;
    while (out.size() < PAYLOAD_BYTES) {
        out += pieces[rng() % std::size(pieces)];
        if (++col % 20 == 0)
            out += "\r\n";
    }
    return out;
}

void feed_payload(benchmark::State &state, const std::string &payload)
{
    kx_terminal *t = kx_terminal_new(80, 24);
    for (auto _ : state) {
        for (size_t off = 0; off < payload.size(); off += READ_BYTES) {
            size_t n = std::min(READ_BYTES, payload.size() - off);
            kx_terminal_feed(t, payload.data() + off, n);
            kx_terminal_tick();
        }
        kx_terminal_render(t);
        benchmark::DoNotOptimize(kx_terminal_cell(t, 0, 0));
    }
    int64_t bytes = int64_t(state.iterations()) * int64_t(payload.size());
    state.SetBytesProcessed(bytes);
    state.counters["MB"] =
        benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsRate);
    kx_terminal_free(t);
}

void BM_ThroughputDenseAscii(benchmark::State &state)
{
    static const std::string payload = dense_ascii();
    feed_payload(state, payload);
}
BENCHMARK(BM_ThroughputDenseAscii)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThroughputAlternateScreenColours(benchmark::State &state)
{
    static const std::string payload = addressed_colour_writes();
    feed_payload(state, payload);
}
BENCHMARK(BM_ThroughputAlternateScreenColours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ThroughputMixedUnicode(benchmark::State &state)
{
    static const std::string payload = mixed_unicode();
    feed_payload(state, payload);
}
BENCHMARK(BM_ThroughputMixedUnicode)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
