/*
 * TerminalTextLayout: the canvas's cache of laid-out text lines (QStaticText), at most 256,
 * forgotten first in, first out; a hit refreshes nothing. A line is keyed by its UTF-8 text, its
 * boldness and its tracking only: the owner empties the cache whenever it changes fonts, and
 * lines take their colour from the painter when drawn.
 */
#pragma once

#include <QStaticText>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

namespace app {

class TerminalTextLayout {
public:
    static constexpr std::size_t capacity = 256;

    struct Key {
        std::string bytes;
        bool bold = false;
        std::optional<double> tracking; // pixels added after every glyph

        // +0 and -0 are equal; a NaN tracking equals nothing.
        friend bool operator==(const Key &, const Key &) = default;
    };

    const QStaticText *find(const Key &key) const;
    // For a key not held. A key with a NaN tracking is not kept: it could never be found again.
    void store(const Key &key, QStaticText line);
    void removeAll();
    std::size_t size() const { return lines_.size(); }

private:
    struct KeyHash {
        std::size_t operator()(const Key &key) const;
    };

    std::unordered_map<Key, QStaticText, KeyHash> lines_;
    std::array<std::optional<Key>, capacity> insertionOrder_;
    std::size_t stored_ = 0; // slots filled, up to the capacity
    std::size_t oldest_ = 0; // the next slot to evict once all are filled
};

} // namespace app
