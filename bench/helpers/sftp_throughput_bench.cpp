/*
 * SFTP transfer speed over loopback, vosk against the system's sftp client on the same sshd
 * (internal-sftp): a 256 MiB file and a folder of 2,000 small files, each downloaded and
 * uploaded, with each client's own algorithm choice and with one cipher forced on the server
 * (AES-128-GCM; AES-256-CTR with HMAC-SHA2-256; chacha20-poly1305), so neither client's order
 * changes. Every iteration runs both clients, in alternating order, each timed whole as a user
 * runs it (process start and login included); the counters are their seconds and `ratio`, the
 * reference's time over ours (above 1: vosk is faster), with min, median and max over the
 * rounds of --benchmark_repetitions=N. KESTRUNE_BENCH_VOSK names another vosk to measure (an earlier build). Uses the
 * sshd and helper-process support of tests/helpers.
 */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/local_files.h"
#include "support/sshd_server.h"
#include "support/trelk_application.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kBigBytes = 256u << 20;
constexpr int kSmallFiles = 2000;

enum Shape { BigFile, SmallFiles };
enum Direction { Download, Upload };

// What the server allows: nothing forced, or one cipher (and for CTR one MAC).
struct Algorithms {
  const char *label;
  const char *config;
};
const Algorithms kAlgorithms[] = {
    {"defaults", ""},
    {"aes128-gcm", "Ciphers aes128-gcm@openssh.com\n"},
    {"aes256-ctr+hmac-sha2-256", "Ciphers aes256-ctr\nMACs hmac-sha2-256\n"},
    {"chacha20-poly1305", "Ciphers chacha20-poly1305@openssh.com\n"},
};

// Every file lies under one server's folder: the sources once, the copies made and removed
// per run.
struct Site {
  explicit Site(const Algorithms &algorithms)
      : server({}, std::string(algorithms.config) + "Subsystem sftp internal-sftp\n") {
    key = server.dir().file("reference_ed25519");
    sshtest::run("ssh-keygen -q -N '' -t ed25519 -f " + key);
    server.authorize(sshtest::readFile(key + ".pub"));
    const fs::path root = server.dir().path();
    big = root / "big.bin";
    sshtest::writePatternFile(big, kBigBytes, 7);
    small = root / "small";
    fs::create_directory(small);
    for (int i = 0; i < kSmallFiles; i++)  // 1 byte to 16 KiB, about 16 MiB in all
      sshtest::writePatternFile(small / ("f" + std::to_string(i)), 1 + (i * 7919u) % 16384, i);
  }
  fs::path source(Shape shape) const { return shape == BigFile ? big : small; }
  fs::path copy(const char *who) const { return fs::path(server.dir().path()) / who; }

  sshtest::SshdServer server;
  std::string key;
  fs::path big, small;
};

Site &site(int algorithms) {
  static std::map<int, std::unique_ptr<Site>> sites;
  auto &s = sites[algorithms];
  if (!s) s = std::make_unique<Site>(kAlgorithms[algorithms]);
  return *s;
}

std::string voskPath() {
  const char *other = std::getenv("KESTRUNE_BENCH_VOSK");
  return other && *other ? other : trelktest::helperPath("vosk");
}

bool ourCopy(const Site &s, Shape shape, Direction direction, const fs::path &copy) {
  const std::string remote = "127.0.0.1:";
  std::vector<std::string> args{"-sftp", "-P", std::to_string(s.server.port()), "-noagent", "-l", "root",
                                "-i",    s.server.userKeyPath()};
  if (shape == SmallFiles) args.push_back("-r");
  args.push_back(direction == Download ? remote + s.source(shape).string() : s.source(shape).string());
  args.push_back(direction == Download ? copy.string() : remote + copy.string());
  trelktest::TrelkApplication app;
  trelktest::HelperProcess vosk(voskPath(), args, trelktest::copyEnvironment(), true);
  vosk.onMessage = std::ref(app);
  return vosk.waitExit(600000) == 0;
}

bool referenceCopy(const Site &s, Shape shape, Direction direction, const fs::path &copy) {
  const std::string batch = s.server.dir().file("batch");
  const std::string flag = shape == SmallFiles ? " -r " : " ";
  sshtest::writeFile(batch, direction == Download ? "get" + flag + s.source(shape).string() + " " + copy.string() + "\n"
                                                  : "put" + flag + s.source(shape).string() + " " + copy.string() + "\n");
  const std::string port = std::to_string(s.server.port());
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl("/usr/bin/sftp", "sftp", "-q", "-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o",
          "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-i", s.key.c_str(), "-P", port.c_str(), "-b",
          batch.c_str(), "root@127.0.0.1", static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using Copy = bool (*)(const Site &, Shape, Direction, const fs::path &);

// One timed copy to a fresh target; false when it failed or did not copy the bytes exactly.
bool timed(Copy copy, const char *who, const Site &s, Shape shape, Direction direction, double &seconds) {
  const fs::path target = s.copy(who);
  fs::remove_all(target);
  const auto start = Clock::now();
  const bool ok = copy(s, shape, direction, target);
  seconds += std::chrono::duration<double>(Clock::now() - start).count();
  bool same = shape == BigFile ? sshtest::sameContents(s.big, target) : true;
  for (int i = 0; shape == SmallFiles && same && i < kSmallFiles; i++) {
    const std::string name = "f" + std::to_string(i);
    same = fs::exists(target / name) && sshtest::readFile(s.small / name) == sshtest::readFile(target / name);
  }
  fs::remove_all(target);
  return ok && same;
}

void Sftp(benchmark::State &state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const auto direction = static_cast<Direction>(state.range(1));
  const int algorithms = static_cast<int>(state.range(2));
  state.SetLabel(std::string(shape == BigFile ? "256 MiB " : "2000 files ") +
                 (direction == Download ? "down " : "up ") + kAlgorithms[algorithms].label);
  const Site &s = site(algorithms);
  if (!s.server.running()) return state.SkipWithError("sshd did not start");
  double ours = 0, reference = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    double mine = 0;
    const bool ok = oursFirst ? timed(ourCopy, "ours", s, shape, direction, mine) &&
                                    timed(referenceCopy, "reference", s, shape, direction, reference)
                              : timed(referenceCopy, "reference", s, shape, direction, reference) &&
                                    timed(ourCopy, "ours", s, shape, direction, mine);
    if (!ok) return state.SkipWithError("a copy failed");
    ours += mine;
    oursFirst = !oursFirst;
    state.SetIterationTime(mine);
  }
  state.counters["ours_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
  state.counters["reference_s"] = benchmark::Counter(reference, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = reference / ours;
}

double least(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(Sftp)
    ->ArgsProduct({{BigFile, SmallFiles}, {Download, Upload}, {0, 1, 2, 3}})
    ->Iterations(2)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
