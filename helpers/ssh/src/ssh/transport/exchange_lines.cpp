/*
 * The log lines of key re-exchanges (see exchange_lines.h).
 */
#include "ssh/transport/exchange_lines.h"

#include <algorithm>
#include <utility>

namespace ssh {

ExchangeLines::ExchangeLines(std::function<void(std::string)> log, LineRuns::Clock clock)
    : log_(std::move(log)), runs_(std::move(clock)), repeats_(runs_.add([this](size_t count) {
          log_(std::to_string(count) + " key re-exchanges in all, lines repeating earlier ones left out");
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
    if (std::find(seen_.begin(), seen_.end(), current_) == seen_.end())
        seen_.push_back(std::move(current_));
    current_.clear();
}

bool ExchangeLines::repeats(const std::string &line) const
{
    const size_t at = current_.size();
    size_t closest = 0;
    bool repeated = false;
    for (const Lines &seen : seen_) {
        const auto alike = static_cast<size_t>(
            std::mismatch(current_.begin(), current_.end(), seen.begin(), seen.end()).first -
            current_.begin());
        if (alike > closest) {
            closest = alike;
            repeated = false;
        }
        if (alike == closest && at < seen.size() && seen[at] == line)
            repeated = true;
    }
    return repeated;
}

void ExchangeLines::log(std::string line)
{
    if (!underWay_)
        return log_(std::move(line));
    const bool repeated = counting_ && repeats(line);
    current_.push_back(line);
    if (!repeated)
        log_(std::move(line));
}

} // namespace ssh
