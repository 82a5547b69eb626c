/*
 * Bytes per second through our transport over loopback, for chacha20-poly1305 and AES-GCM: each
 * run streams 64 MiB of a remote command's output from sshd to the client. Uses the sshd and
 * test-client support of tests/helpers.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "support/sshd_server.h"
#include "support/test_client.h"

namespace {

constexpr size_t kBytes = 64u << 20;
const char *const kCiphers[] = {"chacha20-poly1305@openssh.com", "aes128-gcm@openssh.com"};

sshtest::SshdServer &server() {
  static auto *s = new sshtest::SshdServer();
  return *s;
}

const std::string kCommand = "head -c " + std::to_string(kBytes) + " /dev/zero";

void OurClient(benchmark::State &state) {
  const char *cipher = kCiphers[state.range(0)];
  state.SetLabel(cipher);
  for (auto _ : state) {
    ssh::TransportConfig config;
    config.cipher = {{cipher}, SIZE_MAX};
    sshtest::TestClient c(server().port(), config);
    if (!c.connect_ready() || !c.service_request("ssh-userauth") ||
        !c.auth_publickey("root", server().user_key_path())) {
      state.SkipWithError("connection failed");
      return;
    }
    auto out = c.exec(kCommand);
    if (!out || out->size() != kBytes) {
      state.SkipWithError("short transfer");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(OurClient)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
