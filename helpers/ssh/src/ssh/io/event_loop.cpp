/*
 * The shared poll loop (see event_loop.h).
 */
#include "ssh/io/event_loop.h"

#include <algorithm>
#include <cerrno>

namespace ssh {

void EventLoop::remove(PollSource *source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

int EventLoop::wait_ms(int max_wait_ms) const {
  int wait = driver_.timeout_ms();
  if (wait < 0 || wait > max_wait_ms) wait = max_wait_ms;
  auto now = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
  for (const PollSource *s : sources_) {
    auto d = s->next_deadline();
    if (!d) continue;
    auto left = (*d - now).count();
    wait = std::min<long long>(wait, std::max<long long>(left, 0));
  }
  return wait;
}

void EventLoop::step(int max_wait_ms) {
  fds_.clear();
  counts_.clear();
  fds_.push_back(driver_.poll_entry());
  for (PollSource *s : sources_) {
    size_t before = fds_.size();
    s->collect(fds_);
    counts_.push_back(fds_.size() - before);
  }
  int n = poll(fds_.data(), fds_.size(), wait_ms(max_wait_ms));
  if (n < 0 && errno != EINTR) return;
  driver_.step(n > 0 ? fds_[0].revents : 0);
  if (on_events_) on_events_();
  size_t at = 1;
  // Sources added during this step are served from the next one.
  for (size_t i = 0; i < counts_.size(); i++) {
    if (counts_[i]) sources_[i]->dispatch(std::span<const pollfd>(fds_).subspan(at, counts_[i]));
    at += counts_[i];
    sources_[i]->tick();
  }
  if (connection_) connection_->pump();
  // What the channels sent goes out now rather than after the next wait.
  driver_.step(0);
  if (on_events_) on_events_();
}

}  // namespace ssh
