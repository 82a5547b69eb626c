/*
 * TerminalTextLayout: the canvas's cache of laid-out text lines (QStaticText), at most 256,
 * forgotten first in, first out; a hit refreshes nothing. A line is keyed by its UTF-8 text, its
 * boldness and its tracking only: the owner empties the cache whenever it changes fonts, and
 * lines take their colour from the painter when drawn. TextCache is that ring for any value and
 * capacity; CellGlyphs keeps a larger one. A key also says how its text's font is set.
 */
#pragma once

#include <QFont>
#include <QStaticText>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace app {

struct TextKey {
    std::string bytes;
    bool bold = false;
    std::optional<double> tracking; // pixels added after every glyph
    bool underline = false;
    bool strikeOut = false;

    // +0 and -0 are equal; a NaN tracking equals nothing.
    friend bool operator==(const TextKey &, const TextKey &) = default;
};

// `face` set as the key asks: a tracked run of ASCII cells without shaping, so no ligature joins
// two cells (a cell drawn alone keeps shaping, which places its combining marks), and the key's
// lines.
QFont keyedFont(const QFont &face, const TextKey &key);

struct TextKeyHash {
    std::size_t operator()(const TextKey &key) const;
};

template <typename Value, std::size_t Capacity>
class TextCache {
public:
    static constexpr std::size_t capacity = Capacity;
    using Key = TextKey;

    const Value *find(const Key &key) const
    {
        const auto found = values_.find(key);
        return found == values_.end() ? nullptr : &found->second;
    }
    // For a key not held. A key with a NaN tracking is not kept: it could never be found again.
    const Value *store(const Key &key, Value &&value)
    {
        if (key.tracking && std::isnan(*key.tracking))
            return nullptr;
        if (insertionOrder_.size() == capacity) {
            values_.erase(insertionOrder_[oldest_]);
            insertionOrder_[oldest_] = key;
            oldest_ = (oldest_ + 1) % capacity;
        } else {
            insertionOrder_.push_back(key);
        }
        return &values_.insert_or_assign(key, std::move(value)).first->second;
    }
    // Both keep their storage for reuse.
    void removeAll()
    {
        values_.clear();
        insertionOrder_.clear();
        oldest_ = 0;
    }
    std::size_t size() const { return values_.size(); }

private:
    std::unordered_map<Key, Value, TextKeyHash> values_;
    std::vector<Key> insertionOrder_;
    std::size_t oldest_ = 0; // the next slot to evict once all are filled
};

using TerminalTextLayout = TextCache<QStaticText, 256>;

} // namespace app
