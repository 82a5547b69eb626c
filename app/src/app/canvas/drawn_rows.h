/*
 * DrawnRows: what a canvas last drew of each row of its grid (a digest of the row's cells), with
 * the grid's size, colours and cursor, so output repaints only the rows that changed: an
 * unchanged row costs one digest and no drawing. A row's digest is taken once per engine paint
 * and grid size, for the question and the drawing alike.
 */
#pragma once

#include "app/session/terminal_screen_view.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace app {

class DrawnRows {
public:
    // The rows whose cells differ from what was drawn, with the rows the cursor left and entered;
    // every row when the grid's size or colours changed or nothing was drawn yet.
    std::vector<int> changedRows(const TerminalScreenView &screen) const;
    // A pass starts: a grid of another size or other colours forgets every drawn row.
    void startPass(const TerminalScreenView &screen);
    void drew(const TerminalScreenView &screen, int row);

    static std::size_t digest(const TerminalScreenView &screen, int row);

private:
    struct Frame {
        int columns = 0;
        int rows = 0;
        std::uint32_t background = 0;
        std::uint32_t cursorColour = 0;
        std::uint32_t cursorText = 0;
        friend bool operator==(const Frame &, const Frame &) = default;
    };

    // The row's digest as the grid is now.
    std::size_t current(const TerminalScreenView &screen, int row) const;
    static Frame frameOf(const TerminalScreenView &screen);

    struct Digests {
        std::uint64_t paintRevision = 0;
        int columns = 0;
        std::vector<std::optional<std::size_t>> rows;
    };
    mutable Digests current_;
    std::optional<Frame> frame_;
    TerminalScreenView::Cursor cursor_;
    std::vector<std::optional<std::size_t>> rows_;
};

} // namespace app
