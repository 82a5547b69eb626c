/*
 * The log lines of key re-exchanges (see exchange_lines.h).
 */
#include "ssh/transport/exchange_lines.h"

#include <utility>

namespace ssh {

ExchangeLines::ExchangeLines(std::function<void(std::string)> log, LineRuns::Clock clock)
    : log_(std::move(log)), runs_(std::move(clock)), repeats_(runs_.add([this](size_t count) {
          log_(std::to_string(count) + " key re-exchanges in all, lines repeating the one before left out");
      }))
{
}

void ExchangeLines::begin()
{
    underWay_ = true;
    counting_ = !runs_.meet(repeats_);
}

void ExchangeLines::end()
{
    if (!std::exchange(underWay_, false))
        return;
    previous_ = std::move(current_);
    current_.clear();
}

void ExchangeLines::log(std::string line)
{
    if (!underWay_)
        return log_(std::move(line));
    const size_t at = current_.size();
    const bool repeated = counting_ && at < previous_.size() && previous_[at] == line;
    current_.push_back(line);
    if (!repeated)
        log_(std::move(line));
}

} // namespace ssh
