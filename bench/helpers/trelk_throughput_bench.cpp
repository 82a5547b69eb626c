/*
 * Bytes per second through trelk on a pseudo-terminal over loopback, raw and Telnet: 64 MiB a
 * server sends, read from the terminal as the application reads it, timed from the first byte.
 * The reference is a plain relay on the same kind of terminal (a forked child copying from the
 * socket to the terminal, nothing parsed), the floor of what the path costs;
 * KESTRUNE_BENCH_TRELK names another trelk to measure beside it (an earlier build). Uses the
 * helper tests' port registry.
 */
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/port_registry.h"
#include "support/trelk_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBytes = 64u << 20;

bool writeAll(int fd, const char *bytes, size_t size) {
  for (size_t at = 0; at < size;) {
    ssize_t n = write(fd, bytes + at, size - at);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

enum Client { Built, Earlier, Relay };
enum Protocol { Raw, Telnet };

// One connection's server, in a thread: sends the bytes, closes its side and reads to the
// client's close.
class Server {
public:
  Server() : port_(sshtest::freePort()) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(listener_, 1);
    thread_ = std::thread([this] { serve(); });
  }
  ~Server() {
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }

private:
  void serve() {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::vector<char> buffer(1 << 16, 'X');
    for (size_t sent = 0; sent < kBytes && writeAll(fd, buffer.data(), buffer.size());)
      sent += buffer.size();
    shutdown(fd, SHUT_WR);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }

  int port_;
  int listener_ = -1;
  std::thread thread_;
};

// The plain relay: the socket's bytes to the terminal, until the socket ends.
[[noreturn]] void relay(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) _exit(1);
  termios modes{};
  tcgetattr(0, &modes);
  cfmakeraw(&modes);
  tcsetattr(0, TCSANOW, &modes);
  static char buffer[1 << 16];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    if (!writeAll(1, buffer, static_cast<size_t>(n))) _exit(1);
  _exit(0);
}

// A client on a pseudo-terminal, as the application runs trelk.
struct TerminalChild {
  TerminalChild(Client client, Protocol protocol, int port) {
    std::string storage = (std::filesystem::temp_directory_path() / "trelk-bench-XXXXXX").string();
    storage_ = mkdtemp(storage.data());
    const std::string home = "ZIVADURO=" + storage_;
    const std::string program = client == Earlier ? std::getenv("KESTRUNE_BENCH_TRELK") : trelktest::trelkPath();
    const std::string protocolSwitch = protocol == Telnet ? "-telnet" : "-raw";
    const std::string portText = std::to_string(port);
    winsize size{30, 100, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      if (client == Relay) relay(port);
      putenv(const_cast<char *>(home.c_str()));
      execl(program.c_str(), program.c_str(), protocolSwitch.c_str(), "-P", portText.c_str(), "127.0.0.1",
            static_cast<char *>(nullptr));
      _exit(127);
    }
  }
  ~TerminalChild() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    std::filesystem::remove_all(storage_);
  }

  // Reads the terminal until all the server's X have come; the seconds from the first, or
  // nothing when the output stopped short.
  std::optional<double> transfer() {
    static char buffer[1 << 16];
    size_t got = 0;
    Clock::time_point first;
    while (got < kBytes) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) return std::nullopt;
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return std::nullopt;
      for (ssize_t i = 0; i < n; i++)
        if (buffer[i] == 'X' && got++ == 0) first = Clock::now();
    }
    return std::chrono::duration<double>(Clock::now() - first).count();
  }

  int master = -1;
  pid_t pid = -1;
  std::string storage_;
};

const char *const kClientNames[] = {"trelk", "earlier trelk", "plain relay"};
const char *const kProtocolNames[] = {"raw", "telnet"};

void Transfer(benchmark::State &state) {
  const auto client = static_cast<Client>(state.range(0));
  const auto protocol = static_cast<Protocol>(state.range(1));
  state.SetLabel(std::string(kClientNames[client]) + ", " + kProtocolNames[protocol]);
  if (client == Earlier && !std::getenv("KESTRUNE_BENCH_TRELK"))
    return state.SkipWithError("KESTRUNE_BENCH_TRELK names no earlier trelk");
  for (auto _ : state) {
    Server server;
    TerminalChild child(client, protocol, server.port());
    const std::optional<double> seconds = child.transfer();
    if (!seconds) return state.SkipWithError("short transfer");
    state.SetIterationTime(*seconds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(Transfer)
    ->ArgsProduct({{Built, Earlier, Relay}, {Raw, Telnet}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
