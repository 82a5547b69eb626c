/*
 * Test support: a real ssh-agent on a socket in a temporary folder with one Ed25519 key loaded,
 * which a test can empty (ssh-add -D) or stop; stopped by its pid. Used by the agent-forwarding
 * tests of the connection layer and of trelk.
 */
#pragma once

#include <sys/types.h>

#include <string>

#include "sshd_server.h"

namespace sshtest {

class AgentProcess {
 public:
  AgentProcess();
  ~AgentProcess();
  const std::string &socket() const { return socket_; }
  // SHA256 fingerprint of the loaded key, and its public-key file (comment "forwarded-key").
  const std::string &fingerprint() const { return fingerprint_; }
  std::string public_key_path() const { return dir_.file("key.pub"); }
  void remove_all_keys() const;
  void stop();

 private:
  TempDir dir_;
  std::string socket_, fingerprint_;
  pid_t pid_ = -1;
};

}  // namespace sshtest
