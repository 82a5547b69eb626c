/*
 * A real ssh-agent on a socket in a temporary folder with one Ed25519 key loaded, to which a
 * test can add keys (ssh-add, which also loads a certificate lying beside its key), empty
 * (ssh-add -D) or stop; stopped by its pid. Shared by the agent-forwarding tests of the
 * connection layer and of trelk and by the application's agent exchange tests.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "temp_dir.h"

namespace test_support {

class AgentProcess {
 public:
  AgentProcess() {
    socket_ = dir_.file("agent.sock");
    run("ssh-keygen -q -N '' -t ed25519 -C forwarded-key -f " + dir_.file("key"));
    pid_ = fork();
    if (pid_ == 0) {
      int quiet = open("/dev/null", O_WRONLY);  // it prints its socket and pid
      dup2(quiet, STDOUT_FILENO);
      execl("/usr/bin/ssh-agent", "ssh-agent", "-D", "-a", socket_.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && access(socket_.c_str(), F_OK) != 0; i++) usleep(10000);
    add(dir_.file("key"));
    run("ssh-keygen -lf " + dir_.file("key.pub"), &fingerprint_);
    fingerprint_ = fingerprint_.substr(fingerprint_.find(' ') + 1);
    fingerprint_ = fingerprint_.substr(0, fingerprint_.find(' '));
  }
  ~AgentProcess() { stop(); }
  AgentProcess(const AgentProcess &) = delete;
  AgentProcess &operator=(const AgentProcess &) = delete;

  const std::string &socket() const { return socket_; }
  // SHA256 fingerprint of the loaded key, and its public-key file (comment "forwarded-key").
  const std::string &fingerprint() const { return fingerprint_; }
  std::string public_key_path() const { return dir_.file("key.pub"); }
  // The agent's folder, where a test may make further keys.
  const TempDir &dir() const { return dir_; }
  // ssh-add's exit status for the private key at `key_path`.
  int add(const std::string &key_path) const { return run("SSH_AUTH_SOCK=" + socket_ + " ssh-add " + key_path); }
  void remove_all_keys() const { run("SSH_AUTH_SOCK=" + socket_ + " ssh-add -D"); }
  // Whether the agent is still alive; one that ended is reaped.
  bool running() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  TempDir dir_;
  std::string socket_, fingerprint_;
  pid_t pid_ = -1;
};

}  // namespace test_support
