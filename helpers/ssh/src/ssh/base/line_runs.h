/*
 * Runs of one kind of log line: a condition that can be met many times in a row (a listener's
 * client refused, a channel the server opens that nothing here takes, a re-exchange that repeats
 * an earlier one) is logged the first time, then only counted, so a flood cannot push the lines
 * before it out of a bounded log. The forwarding listeners, the connection's refusals and notes
 * of what the server asks, and the transport's re-exchanges share it; each owner ticks its runs
 * at their deadline on its own clock and tells what is left while its log still takes lines.
 */
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace ssh {

// How often a run still going is counted in the log, unless its owner sets otherwise.
inline constexpr std::chrono::milliseconds logCountInterval = std::chrono::seconds(5);

class LineRuns final {
public:
    using Millis = std::chrono::milliseconds;
    using Clock = std::function<Millis()>;

    // A kind of run, as add() made it.
    class Kind {
    public:
        Kind() = delete;

    private:
        friend class LineRuns;
        explicit Kind(size_t index) : index_(index) {}
        size_t index_;
    };

    // A run is counted at most once an interval while it goes on, and is over once it has met
    // nothing for an interval.
    explicit LineRuns(Clock clock, Millis interval = logCountInterval)
        : clock_(std::move(clock)), interval_(interval)
    {
    }

    // A kind of run, whose counts `tell` logs (how many the run met since it began).
    Kind add(std::function<void(size_t count)> tell);
    // True when this begins a run of `kind`: the caller logs the run's first line as it stands.
    bool meet(Kind kind);
    // The condition gave way (a client was served): the run's count now, if one is due. Past the
    // run's first count, counts wait for the interval.
    void over(Kind kind);
    // Every count not told yet, and every run over: the owner ends, or its log does.
    void finish();

    // When a count falls due; a run told in full needs no timer, as the next meet ends it when
    // an interval has passed.
    std::optional<Millis> nextDeadline() const;
    // The counts the interval brings.
    void tick();

private:
    struct Run {
        std::function<void(size_t)> tell;
        size_t met = 0; // since the run began; 0: no run
        size_t told = 0; // how many the last line told of
        Millis toldAt{};
        bool countedOnce = false;
    };

    void count(Run &run, Millis now);

    Clock clock_;
    Millis interval_;
    std::vector<Run> runs_;
};

} // namespace ssh
