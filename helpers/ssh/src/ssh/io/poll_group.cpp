/*
 * One connection's poll entries and turns (see poll_group.h).
 */
#include "ssh/io/poll_group.h"

#include <algorithm>

namespace ssh {

void PollGroup::remove(PollSource *source) { std::erase(sources_, source); }

void PollGroup::collect(std::vector<pollfd> &fds)
{
    fds.push_back(driver_.pollEntry());
    counts_.clear();
    for (PollSource *source : sources_) {
        size_t before = fds.size();
        source->collect(fds);
        counts_.push_back(fds.size() - before);
    }
}

void PollGroup::dispatch(std::span<const pollfd> fds)
{
    // Taken before any handler runs: a handler that waits in the loop collects again. Sources
    // added during this turn are served from the next one.
    std::vector<size_t> counts = counts_;
    std::vector<PollSource *> sources(sources_.begin(),
                                      sources_.begin() + std::min(counts.size(), sources_.size()));
    driver_.step(fds.empty() ? 0 : fds[0].revents);
    takeEvents_();
    size_t at = 1;
    for (size_t i = 0; i < sources.size(); i++) {
        size_t start = at;
        at += counts[i];
        if (std::find(sources_.begin(), sources_.end(), sources[i]) == sources_.end())
            continue; // removed by an earlier one
        if (counts[i] && at <= fds.size())
            sources[i]->dispatch(fds.subspan(start, counts[i]));
        sources[i]->tick();
    }
    pump_();
    // What the channels sent goes out now rather than after the next wait.
    driver_.step(0);
    takeEvents_();
}

int PollGroup::timeoutMs() const
{
    int wait = driver_.timeoutMs();
    const Millis now = steadyNow();
    for (const PollSource *source : sources_) {
        auto deadline = source->nextDeadline();
        if (!deadline)
            continue;
        long long left = std::max<long long>((*deadline - now).count(), 0);
        if (wait < 0 || left < wait)
            wait = static_cast<int>(left);
    }
    return wait;
}

} // namespace ssh
