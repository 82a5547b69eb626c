/*
 * SFTP transfer speed over loopback: a 256 MiB download and upload from sshd's internal-sftp,
 * through our client on a session channel and, as the reference, through the system's sftp
 * client on the same server with the same cipher. Each iteration is timed whole, login
 * included, for both. Uses the sshd and test-client support of tests/helpers.
 */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "ssh/sftp/channel_stream.h"
#include "support/local_files.h"
#include "support/sftp_peer.h"
#include "support/sshd_server.h"
#include "support/test_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace ssh::sftp;

constexpr uint64_t kBytes = 256u << 20;
const char *const kCipher = "aes128-gcm@openssh.com";
enum Direction { Download, Upload };

struct Setup {
  sshtest::SshdServer server{{}, "Subsystem sftp internal-sftp\n"};
  std::string key, remote, local;
  Setup() {
    key = server.dir().file("reference_ed25519");
    sshtest::run("ssh-keygen -q -N '' -t ed25519 -f " + key);
    server.authorize(sshtest::readFile(key + ".pub"));
    remote = server.dir().file("remote.bin");
    local = server.dir().file("local.bin");
    sshtest::writePatternFile(remote, kBytes, 7);
    sshtest::writePatternFile(local, kBytes, 8);
  }
};

Setup &setup() {
  static auto *s = new Setup();
  return *s;
}

bool ourTransfer(Direction direction) {
  Setup &s = setup();
  ssh::TransportConfig config;
  config.cipher = {{kCipher}, SIZE_MAX};
  sshtest::TestClient c(s.server.port(), config);
  if (!c.connectReady() || !c.serviceRequest("ssh-userauth") || !c.authPublickey("root", s.server.userKeyPath()))
    return false;
  SftpClient client({nullptr, nullptr});
  ChannelStream stream(c.connection(), client);
  c.pollGroup().add(&stream);
  sshtest::SftpCalls calls(client, [&](const std::function<bool()> &pred, int ms) { return c.runUntil(pred, ms); });
  calls.runUntil([&] { return client.ready() || client.ended(); }, 30000);
  TransferResult r;
  if (direction == Download) {
    sshtest::LocalFile out(s.server.dir().file("downloaded.bin"), O_RDWR | O_CREAT | O_TRUNC);
    r = calls.download(s.remote, out.fd, 0);
  } else {
    sshtest::LocalFile in(s.local, O_RDONLY);
    r = calls.upload(in.fd, s.server.dir().file("uploaded.bin"), 0,
                     open_flag::write | open_flag::create | open_flag::truncate);
  }
  c.pollGroup().remove(&stream);
  return r.ok() && r.bytes == kBytes;
}

bool referenceTransfer(Direction direction) {
  Setup &s = setup();
  const std::string batch = s.server.dir().file("batch");
  sshtest::writeFile(batch, direction == Download ? "get " + s.remote + " " + s.server.dir().file("ref-down.bin") + "\n"
                                                   : "put " + s.local + " " + s.server.dir().file("ref-up.bin") + "\n");
  const std::string port = std::to_string(s.server.port());
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl("/usr/bin/sftp", "sftp", "-q", "-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o",
          "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-c", kCipher, "-i", s.key.c_str(), "-P",
          port.c_str(), "-b", batch.c_str(), "root@127.0.0.1", static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run(benchmark::State &state, bool (*transfer)(Direction)) {
  auto direction = static_cast<Direction>(state.range(0));
  state.SetLabel(direction == Download ? "download" : "upload");
  for (auto _ : state) {
    auto start = Clock::now();
    if (!transfer(direction)) return state.SkipWithError("transfer failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void OurSftp(benchmark::State &state) { run(state, ourTransfer); }
void ReferenceSftp(benchmark::State &state) { run(state, referenceTransfer); }

BENCHMARK(OurSftp)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ReferenceSftp)->DenseRange(0, 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
