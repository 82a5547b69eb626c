/*
 * The log lines of key re-exchanges. A server may start one many times a second, each logging
 * the same handful of lines, and may vary them without end (the group exchange's size alone can
 * differ each time). A run's first re-exchange logs every line as it comes. Within a run, an
 * exchange that repeats a kept one whole, its header included, is only counted, by the one rule
 * of repeated lines (base/line_runs.h); one unlike every kept exchange logs all its lines under
 * its own header, so the log names each set in use. A bounded number of different exchanges is
 * kept, found by their lines as a key; past it a new set is counted only, and the count says how
 * many were of sets not shown. The transport passes each of its lines through here and ticks it
 * on its own clock.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ssh/base/line_runs.h"

namespace ssh {

class ExchangeLines {
public:
    // The different re-exchanges kept and shown in a session.
    static constexpr size_t keptExchanges = 16;

    ExchangeLines(std::function<void(std::string)> log, LineRuns::Clock clock);

    // A re-exchange begins: the lines from here on are its own, until it ends.
    void begin();
    void end();
    // A line of the transport's. Within a run, a re-exchange's lines wait while they begin as a
    // kept exchange does, and are logged together once they no longer do.
    void log(std::string line);

    std::optional<LineRuns::Millis> nextDeadline() const { return runs_.nextDeadline(); }
    void tick() { runs_.tick(); }
    // The count not told yet, as the transport ends.
    void finish() { runs_.finish(); }

    // The lines kept: those of the kept exchanges and of the one under way.
    size_t keptLines() const;

private:
    using Lines = std::vector<std::string>;
    // What becomes of the exchange under way.
    enum class Fate {
        logged, // its lines logged as they come
        waiting, // its lines so far begin a kept exchange
        unshown, // new, with no room left to keep it: counted only
    };

    bool beginsKept() const;
    // The exchange under way is unlike every kept one.
    void differs();

    std::function<void(std::string)> log_;
    LineRuns runs_;
    LineRuns::Kind repeats_;
    std::set<Lines> kept_; // ordered, so the kept exchanges a beginning leads to stand together
    Lines current_;
    bool underWay_ = false;
    Fate fate_ = Fate::logged;
    size_t unshown_ = 0; // in this run, exchanges of sets not shown
};

} // namespace ssh
