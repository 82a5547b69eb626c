/*
 * The ssh-agent test process (see ssh_agent_process.h).
 */
#include "ssh_agent_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sshtest {

AgentProcess::AgentProcess() {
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
  run("SSH_AUTH_SOCK=" + socket_ + " ssh-add " + dir_.file("key"));
  run("ssh-keygen -lf " + dir_.file("key.pub"), &fingerprint_);
  fingerprint_ = fingerprint_.substr(fingerprint_.find(' ') + 1);
  fingerprint_ = fingerprint_.substr(0, fingerprint_.find(' '));
}

AgentProcess::~AgentProcess() { stop(); }

void AgentProcess::remove_all_keys() const { run("SSH_AUTH_SOCK=" + socket_ + " ssh-add -D"); }

void AgentProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace sshtest
