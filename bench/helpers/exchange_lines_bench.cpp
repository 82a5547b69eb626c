/*
 * Microseconds per re-exchange, over 4,000 of them, through the transport's log lines when every
 * exchange differs (a group size new each time), after 0 to 24,000 different ones before: what
 * one costs once a server has varied its sets for a long session; and the lines kept.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ssh/transport/exchange_lines.h"

namespace {

using ssh::ExchangeLines;
using ssh::LineRuns;

std::vector<std::string> exchangeOf(size_t groupBits) {
  return {"Server initiated key re-exchange",
          "Using host key algorithm ssh-ed25519",
          "Doing Diffie-Hellman group exchange with a " + std::to_string(groupBits) +
              "-bit server-supplied group and hash SHA-256",
          "Initialised AES-256 SDCTR outbound encryption",
          "Initialised HMAC-SHA-256 outbound MAC algorithm",
          "Initialised AES-256 SDCTR inbound encryption",
          "Initialised HMAC-SHA-256 inbound MAC algorithm",
          "Key re-exchange complete"};
}

void passThrough(ExchangeLines &lines, const std::vector<std::string> &exchange) {
  lines.begin();
  for (const std::string &line : exchange) lines.log(line);
  lines.end();
}

void DifferentExchangeAfterMany(benchmark::State &state) {
  const auto before = static_cast<size_t>(state.range(0));
  LineRuns::Millis clock{1000};
  size_t logged = 0;
  ExchangeLines lines([&](const std::string &) { logged++; }, [&] { return clock; });
  size_t bits = 2048;
  for (size_t i = 0; i < before; i++) passThrough(lines, exchangeOf(bits++));
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::string> exchange = exchangeOf(bits++);
    state.ResumeTiming();
    passThrough(lines, exchange);
  }
  state.counters["kept lines"] = static_cast<double>(lines.keptLines());
  benchmark::DoNotOptimize(logged);
}

BENCHMARK(DifferentExchangeAfterMany)->Arg(0)->Arg(4000)->Arg(24000)->Iterations(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
