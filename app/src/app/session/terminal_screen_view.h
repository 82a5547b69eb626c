/*
 * TerminalScreenView: a terminal's screen as its views see it: the cells of the engine's last
 * paint pass row by row, the cursor, the palette, the scroll position and scrolling, the focus,
 * the mouse mode, the copied text, the title, the grid's size and a revision that rises with
 * every change, announced by one signal. The session (or a bare terminal) owns it beside its
 * engine; the canvas, accessibility and printing read and move the terminal only through it.
 */
#pragma once

#include <tidewell/kx.h>

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

class TerminalScreenView : public QObject {
    Q_OBJECT

public:
    struct Cursor {
        int column = 0;
        int row = 0; // from the top of the view
        bool visible = false;
    };
    // The engine's last scroll-bar report, in lines.
    struct ScrollPosition {
        int total = 0; // every line, scrollback and screen
        int start = 0; // the view's top, from the oldest scrollback line
        int page = 0; // the lines in view
    };

    // Over an engine terminal of that size, which outlives the view.
    TerminalScreenView(kx_terminal *engine, int columns, int rows, QObject *parent = nullptr);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    std::uint64_t revision() const { return revision_; }

    // A paint pass of the engine: the cells are current afterwards. The pass is noted, so the
    // session does not take it for output.
    void render();
    // The cell at a place of the view, as the last paint pass left it; null outside the grid.
    // A pointer into the engine's own grid, not a copy.
    const kx_cell *cell(int column, int row) const { return kx_terminal_cell(engine_, column, row); }
    std::uint32_t paletteColour(int index) const;
    Cursor cursor() const;
    ScrollPosition scrollPosition() const;
    // A session's mouse reporting mode (kx_terminal_mouse_mode).
    int mouseMode() const;
    // The title the remote side set, as it sent it.
    std::string title() const;
    // The selection's text, or with `all` the whole scrollback and screen.
    std::string copy(bool all) const;
    // The private selection clipboard (the last completed selection; empty when none), or
    // nothing when it passes min(limit, 4 MiB). No refusal is reported anywhere.
    std::optional<std::string> localSelection(std::size_t limit) const;
    // The last copy of everything gave up at the engine's size limit.
    bool copyGaveUp() const;
    // The staged word class of a character below 128, else -1.
    int wordClass(int character) const;
    // The line code pages the engine knows, in its order.
    static std::vector<std::string> encodingNames();

    // Moving the view, each announced as a change of the view's own.
    void scroll(int lines);
    void scrollTo(int line);
    void clearScrollback();
    void setFocused(bool focused);

    // Clamped to the engine's limits; false, with nothing done, when the size stays.
    bool resize(int columns, int rows);
    // Raises the revision and announces it; the flag is true for a change that came with
    // child output.
    void announce(bool outputArrived = false);
    // Whether the engine painted since the last call or render(), which its timers do.
    bool takeEnginePaint();
    // The engine's paint revision at the last render() or takeEnginePaint().
    std::uint64_t notedPaintRevision() const { return notedPaintRevision_; }
    // The engine's paint revision now: every change to the cells moves it.
    std::uint64_t paintRevision() const;

signals:
    void changed(bool outputArrived);

private:
    kx_terminal *engine_;
    int columns_;
    int rows_;
    std::uint64_t revision_ = 0;
    std::uint64_t notedPaintRevision_ = 0;
};

} // namespace app
