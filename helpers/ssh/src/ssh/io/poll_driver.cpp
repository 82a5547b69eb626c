/*
 * Socket reads and writes for the Transport, driven by one poll loop (see poll_driver.h).
 */
#include "ssh/io/poll_driver.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ssh {
namespace {
constexpr size_t kReadChunk = 64 * 1024;
constexpr int kReadsPerStep = 16;  // so one busy peer cannot starve the loop
}  // namespace

PollDriver::PollDriver(int fd, Transport &transport) : fd_(fd), transport_(transport) {
  int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

PollDriver::~PollDriver() {
  if (fd_ >= 0) close(fd_);
}

short PollDriver::events() const {
  if (finished()) return 0;
  short ev = reading() ? POLLIN : 0;
  if (!transport_.output().empty() && !write_failed_) ev |= POLLOUT;
  return ev;
}

pollfd PollDriver::poll_entry() const {
  short ev = events();
  return pollfd{ev ? fd_ : -1, ev, 0};
}

int PollDriver::timeout_ms() const {
  auto deadline = transport_.next_deadline();
  if (!deadline) return -1;
  auto left = (*deadline - transport_.now()).count();
  return left <= 0 ? 0 : left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

bool PollDriver::finished() const {
  return transport_.closed() && (transport_.output().empty() || write_failed_);
}

bool PollDriver::reading() const { return !input_held_ && transport_.wants_input(); }

void PollDriver::step(short revents) {
  if ((revents & (POLLIN | POLLHUP | POLLERR)) && reading()) read_available();
  transport_.tick();
  write_pending();
}

void PollDriver::read_available() {
  uint8_t buf[kReadChunk];
  for (int i = 0; i < kReadsPerStep && reading(); i++) {
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n > 0) {
      transport_.receive(ByteView(buf, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    transport_.receive_eof();
    break;
  }
  OPENSSL_cleanse(buf, sizeof buf);
}

void PollDriver::write_pending() {
  while (!transport_.output().empty() && !write_failed_) {
    ByteView out = transport_.output();
    ssize_t n = send(fd_, out.data(), out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      transport_.consume_output(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    write_failed_ = true;
    transport_.receive_eof();
  }
}

}  // namespace ssh
