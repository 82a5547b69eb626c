/*
 * The log lines of key re-exchanges (see exchange_lines.h).
 */
#include "ssh/transport/exchange_lines.h"

#include <algorithm>
#include <utility>

namespace ssh {

ExchangeLines::ExchangeLines(std::function<void(std::string)> log, LineRuns::Clock clock)
    : log_(std::move(log)), runs_(std::move(clock)), repeats_(runs_.add([this](size_t count) {
          std::string line =
              std::to_string(count) + " key re-exchanges in all, lines repeating earlier ones left out";
          if (unshown_ > 0)
              line += "; " + std::to_string(unshown_) + " of them of sets not shown, past " +
                      std::to_string(keptExchanges) + " different ones";
          log_(std::move(line));
      }))
{
}

void ExchangeLines::begin()
{
    underWay_ = true;
    current_.clear();
    fate_ = Fate::waiting;
    if (runs_.meet(repeats_)) {
        unshown_ = 0;
        fate_ = Fate::logged;
    }
}

void ExchangeLines::end()
{
    if (!std::exchange(underWay_, false))
        return;
    // One cut short, or shorter than a kept one it began as, is a different exchange too.
    if (fate_ == Fate::waiting && !kept_.contains(current_))
        differs();
    if (kept_.size() < keptExchanges)
        kept_.insert(std::move(current_));
    current_.clear();
}

// Every kept exchange that begins with the lines so far sorts from the first not below them.
bool ExchangeLines::beginsKept() const
{
    const auto next = kept_.lower_bound(current_);
    return next != kept_.end() && next->size() >= current_.size() &&
           std::equal(current_.begin(), current_.end(), next->begin());
}

void ExchangeLines::differs()
{
    if (kept_.size() >= keptExchanges) {
        fate_ = Fate::unshown;
        unshown_++;
        return;
    }
    fate_ = Fate::logged;
    for (const std::string &line : current_)
        log_(line);
}

void ExchangeLines::log(std::string line)
{
    if (!underWay_)
        return log_(std::move(line));
    current_.push_back(line);
    if (fate_ == Fate::logged)
        log_(std::move(line));
    else if (fate_ == Fate::waiting && !beginsKept())
        differs();
}

size_t ExchangeLines::keptLines() const
{
    size_t lines = current_.size();
    for (const Lines &exchange : kept_)
        lines += exchange.size();
    return lines;
}

} // namespace ssh
