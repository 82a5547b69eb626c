/*
 * The ring of 256 cached lines (terminal_text_layout.h).
 */
#include "app/canvas/terminal_text_layout.h"

#include <cmath>
#include <functional>

namespace app {

std::size_t TerminalTextLayout::KeyHash::operator()(const Key &key) const
{
    std::size_t hash = std::hash<std::string>{}(key.bytes);
    hash = hash * 31 + (key.bold ? 1 : 0);
    if (key.tracking)
        hash = hash * 31 + std::hash<double>{}(*key.tracking + 0.0); // -0 hashes as +0
    return hash;
}

const QStaticText *TerminalTextLayout::find(const Key &key) const
{
    const auto found = lines_.find(key);
    return found == lines_.end() ? nullptr : &found->second;
}

void TerminalTextLayout::store(const Key &key, QStaticText line)
{
    if (key.tracking && std::isnan(*key.tracking))
        return;
    if (stored_ == capacity) {
        lines_.erase(*insertionOrder_[oldest_]);
        insertionOrder_[oldest_] = key;
        oldest_ = (oldest_ + 1) % capacity;
    } else {
        insertionOrder_[stored_++] = key;
    }
    lines_.insert_or_assign(key, std::move(line));
}

void TerminalTextLayout::removeAll()
{
    lines_.clear();
    for (std::optional<Key> &slot : insertionOrder_)
        slot.reset();
    stored_ = 0;
    oldest_ = 0;
}

} // namespace app
