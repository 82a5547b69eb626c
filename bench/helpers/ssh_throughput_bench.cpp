/*
 * Bytes per second from sshd over loopback, chacha20-poly1305 and AES-GCM: a remote command's
 * 64 MiB of output through our transport and session channel, and, as the reference, through
 * the system's ssh client on the same sshd. Both are timed from the first byte of output to the
 * end, so the server's session start-up (the login shell's profile) is not counted. Uses the
 * sshd and test-client support of tests/helpers.
 */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "ssh/connection/session_channel.h"
#include "support/sshd_server.h"
#include "support/test_client.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBytes = 64u << 20;
const char *const kCiphers[] = {"chacha20-poly1305@openssh.com", "aes128-gcm@openssh.com"};
const std::string kCommand = "head -c " + std::to_string(kBytes) + " /dev/zero";

sshtest::SshdServer &server() {
  static auto *s = new sshtest::SshdServer();
  return *s;
}

// The reference client's key, in its own format, added to the server's authorized keys.
const std::string &referenceKey() {
  static const std::string path = [] {
    std::string key = server().dir().file("reference_ed25519");
    sshtest::run("ssh-keygen -q -N '' -t ed25519 -f " + key);
    const std::string authorized = server().dir().file("authorized_keys");
    sshtest::writeFile(authorized, sshtest::readFile(authorized) + sshtest::readFile(key + ".pub"));
    return key;
  }();
  return path;
}

void OurClient(benchmark::State &state) {
  const char *cipher = kCiphers[state.range(0)];
  state.SetLabel(cipher);
  for (auto _ : state) {
    ssh::TransportConfig config;
    config.cipher = {{cipher}, SIZE_MAX};
    sshtest::TestClient c(server().port(), config);
    if (!c.connectReady() || !c.serviceRequest("ssh-userauth") ||
        !c.authPublickey("root", server().userKeyPath())) {
      state.SkipWithError("connection failed");
      return;
    }
    size_t got = 0;
    bool closed = false;
    Clock::time_point first;
    ssh::SessionSpec spec;
    spec.start = ssh::SessionSpec::Start::exec;
    spec.command = kCommand;
    ssh::SessionChannel session(c.connection(), spec,
                                {[&](ssh::ByteView d, bool) {
                                   if (got == 0) first = Clock::now();
                                   got += d.size();
                                 },
                                 nullptr, nullptr, [&] { closed = true; }});
    c.runUntil([&] { return closed; }, 120000);
    if (got != kBytes) {
      state.SkipWithError("short transfer");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - first).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// The system's ssh client, its standard output read through a pipe.
void ReferenceClient(benchmark::State &state) {
  const char *cipher = kCiphers[state.range(0)];
  state.SetLabel(cipher);
  const std::string port = std::to_string(server().port());
  const std::string &key = referenceKey();
  for (auto _ : state) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return state.SkipWithError("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 2);
      execl("/usr/bin/ssh", "ssh", "-q", "-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o",
            "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-c", cipher, "-i", key.c_str(), "-p",
            port.c_str(), "root@127.0.0.1", kCommand.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    close(out[1]);
    static char buf[1 << 16];
    size_t got = 0;
    Clock::time_point first;
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
      if (got == 0) first = Clock::now();
      got += static_cast<size_t>(n);
    }
    auto end = Clock::now();
    close(out[0]);
    waitpid(pid, nullptr, 0);
    if (got != kBytes) return state.SkipWithError("short transfer");
    state.SetIterationTime(std::chrono::duration<double>(end - first).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(OurClient)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ReferenceClient)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
