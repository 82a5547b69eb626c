/*
 * Runs of one kind of log line: a condition that can be met many times in a row (a listener's
 * client refused, a channel the server opens that nothing here takes) is logged the first time,
 * then only counted, so a flood cannot push the lines before it out of a bounded log. The
 * forwarding listeners and the connection's refusals of what the server asks share it; each
 * owner ticks its runs on the connection's loop (a PollSource) and tells what is left as it ends.
 */
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "ssh/io/poll_source.h"

namespace ssh {

// How often a run still going is counted in the log, unless its owner sets otherwise.
inline constexpr Millis logCountInterval = std::chrono::seconds(5);

class LineRuns final : public PollSource {
public:
    // A run is counted at most once an interval while it goes on, and is over once it has met
    // nothing for an interval.
    explicit LineRuns(Millis interval = logCountInterval) : interval_(interval) {}

    // A kind of run, whose counts `tell` logs (how many the run met since it began); its number.
    size_t add(std::function<void(size_t count)> tell);
    // True when this begins a run of `kind`: the caller logs the run's first line as it stands.
    bool meet(size_t kind);
    // The condition gave way (a client was served): the run's count now, if one is due. Past the
    // run's first count, counts wait for the interval.
    void over(size_t kind);
    // Every count not told yet, as the owner ends (the session's end).
    void finish();

    std::optional<Millis> nextDeadline() const override;
    // The counts the interval brings; a run that met nothing in it ends.
    void tick() override;

private:
    struct Run {
        std::function<void(size_t)> tell;
        size_t met = 0; // since the run began; 0: no run
        size_t told = 0; // how many the last line told of
        Millis toldAt{};
        bool countedOnce = false;
    };

    void count(Run &run, Millis now);

    Millis interval_;
    std::vector<Run> runs_;
};

} // namespace ssh
