/*
 * The log lines of key re-exchanges. A server may start one many times a second, each logging
 * the same handful of lines, and may vary them between a few sets of algorithms: the lines of a
 * run's first re-exchange stand, and so does each line of a set not seen before that differs from
 * the one in its place in the exchanges it begins most like; a line that repeats an earlier
 * exchange so is only counted, by the one rule of repeated lines (base/line_runs.h). Each
 * different exchange of the session is kept once, so the lines logged and what is kept grow only
 * with the different sets a server can choose from. The transport passes each of its lines
 * through here and ticks it on its own clock.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ssh/base/line_runs.h"

namespace ssh {

class ExchangeLines {
public:
    ExchangeLines(std::function<void(std::string)> log, LineRuns::Clock clock);

    // A re-exchange begins: the lines from here on are its own, until it ends.
    void begin();
    void end();
    // A line of the transport's: logged unless it repeats the line in its place in an earlier
    // exchange that began as this one did.
    void log(std::string line);

    std::optional<LineRuns::Millis> nextDeadline() const { return runs_.nextDeadline(); }
    void tick() { runs_.tick(); }
    // The count not told yet, as the transport ends.
    void finish() { runs_.finish(); }

private:
    using Lines = std::vector<std::string>;

    // Whether `line`, next in this exchange, is in its place in one of the exchanges seen that
    // begin most like this one so far.
    bool repeats(const std::string &line) const;

    std::function<void(std::string)> log_;
    LineRuns runs_;
    LineRuns::Kind repeats_;
    std::vector<Lines> seen_; // each different re-exchange of the session, once
    Lines current_;
    bool underWay_ = false;
    bool counting_ = false; // within a run: repeated lines are counted, not logged
};

} // namespace ssh
