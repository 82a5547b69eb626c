/*
 * One poll loop for a connection: the transport's socket through its PollDriver and every other
 * PollSource (forwarding, agent relay, keepalives), with the earliest of their timers as the
 * wait. The caller handles the transport's events between steps and passes connection packets on.
 */
#pragma once

#include <functional>
#include <vector>

#include "ssh/connection/connection.h"
#include "ssh/io/poll_driver.h"
#include "ssh/io/poll_source.h"

namespace ssh {

class EventLoop {
 public:
  // connection may be null until authentication has succeeded.
  explicit EventLoop(PollDriver &driver) : driver_(driver) {}

  void set_connection(Connection *c) { connection_ = c; }
  // Runs after the socket was read, to take the transport's events (and pass packets on).
  void set_event_handler(std::function<void()> handler) { on_events_ = std::move(handler); }
  void add(PollSource *source) { sources_.push_back(source); }
  void remove(PollSource *source);

  // Waits at most max_wait_ms (or less for a timer) for any descriptor, then serves what is ready.
  void step(int max_wait_ms);

 private:
  int wait_ms(int max_wait_ms) const;

  PollDriver &driver_;
  Connection *connection_ = nullptr;
  std::function<void()> on_events_;
  std::vector<PollSource *> sources_;
  std::vector<pollfd> fds_;
  std::vector<size_t> counts_;
};

}  // namespace ssh
