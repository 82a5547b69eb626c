/*
 * The log lines of key re-exchanges. A server may start one many times a second, each logging
 * the same handful of lines: the lines of a run's first re-exchange stand, and so does any line
 * that differs from the one in its place in the exchange before; a line that repeats it word
 * for word is only counted, by the one rule of repeated lines (base/line_runs.h). The transport
 * passes each of its lines through here and ticks it on its own clock.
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
    // A line of the transport's: logged unless it repeats the exchange before word for word.
    void log(std::string line);

    std::optional<LineRuns::Millis> nextDeadline() const { return runs_.nextDeadline(); }
    void tick() { runs_.tick(); }
    // The count not told yet, as the transport ends.
    void finish() { runs_.finish(); }

private:
    std::function<void(std::string)> log_;
    LineRuns runs_;
    LineRuns::Kind repeats_;
    std::vector<std::string> previous_, current_; // the lines of the exchange before, and of this one
    bool underWay_ = false;
    bool counting_ = false; // within a run: repeated lines are counted, not logged
};

} // namespace ssh
