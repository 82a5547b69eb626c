/*
 * Test support: one client connection driven by the library's PollDriver in a local poll loop,
 * recording events, plus the few higher-layer messages the transport tests need to carry real
 * data (service request, "none" and Ed25519 public-key authentication, one exec channel). The
 * real authentication and connection layers live above the transport and are not this.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ssh/io/poll_driver.h"
#include "ssh/transport/transport.h"

namespace sshtest {

enum class HostKeyPolicy { Accept, Refuse, Hold };

class TestClient {
 public:
  TestClient(int port, ssh::TransportConfig config, HostKeyPolicy policy = HostKeyPolicy::Accept);
  ~TestClient();

  ssh::Transport &transport() { return *transport_; }
  // Runs the loop until pred holds, the connection ends, or timeout_ms passes; returns pred().
  bool run_until(const std::function<bool()> &pred, int timeout_ms = 10000);
  bool connect_ready(int timeout_ms = 15000);

  bool service_request(const std::string &service);
  // Sends "none" authentication; returns the reply's message number (51 failure, 52 success) or -1.
  int auth_none(const std::string &user);
  bool auth_publickey(const std::string &user, const std::string &key_path);
  // Opens a session channel, runs command, and returns everything it wrote (nullopt on failure).
  // on_data is called with the running byte count (to trigger things mid-stream).
  std::optional<std::string> exec(const std::string &command,
                                  const std::function<void(size_t)> &on_data = nullptr);
  bool send_ignore(size_t bytes);

  std::optional<ssh::SecretBytes> take_packet(uint8_t type, int timeout_ms = 10000);
  bool has_log(const std::string &needle) const;
  std::string logs() const;

  std::vector<std::string> log_lines;
  std::optional<ssh::HostKeyOffer> offer;
  std::vector<ssh::RekeyReason> rekeys_started;
  int rekeys_done = 0;
  bool ready = false;
  std::optional<ssh::event::Closed> closed;

 private:
  void drain_events();
  std::unique_ptr<ssh::Transport> transport_;
  std::unique_ptr<ssh::PollDriver> driver_;
  HostKeyPolicy policy_;
  std::vector<ssh::SecretBytes> packets_;
};

}  // namespace sshtest
