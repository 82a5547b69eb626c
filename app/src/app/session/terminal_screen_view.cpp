/*
 * A terminal's screen as its views see it (terminal_screen_view.h).
 */
#include "app/session/terminal_screen_view.h"

#include "app/session/input_limits.h"

#include "kit/records/terminal_dimensions.h"
#include "kit/text/unicode_text.h"

#include <algorithm>

namespace app {

TerminalScreenView::TerminalScreenView(kx_terminal *engine, int columns, int rows, QObject *parent)
    : QObject(parent), engine_(engine), columns_(int(kit::TerminalDimensions::columnRange.clamp(columns))),
      rows_(int(kit::TerminalDimensions::rowRange.clamp(rows)))
{
}

void TerminalScreenView::render()
{
    kx_terminal_render(engine_);
    notedPaintRevision_ = paintRevision();
}

std::uint32_t TerminalScreenView::paletteColour(int index) const
{
    return kx_terminal_palette_colour(engine_, index);
}

TerminalScreenView::Cursor TerminalScreenView::cursor() const
{
    return {kx_terminal_cursor_x(engine_), kx_terminal_cursor_y(engine_),
            kx_terminal_cursor_visible(engine_) != 0};
}

TerminalScreenView::ScrollPosition TerminalScreenView::scrollPosition() const
{
    return {kx_terminal_scrollback_total(engine_), kx_terminal_scrollback_start(engine_),
            kx_terminal_scrollback_page(engine_)};
}

int TerminalScreenView::mouseMode() const { return kx_terminal_mouse_mode(engine_); }

std::string TerminalScreenView::title() const { return kx_terminal_title(engine_); }

std::string TerminalScreenView::copy(bool all) const { return kx_terminal_copy(engine_, all ? 1 : 0); }

std::optional<std::string> TerminalScreenView::localSelection(std::size_t limit) const
{
    const char *text = nullptr;
    std::size_t length = 0;
    if (kx_terminal_local_selection(engine_, std::min(limit, InputLimits::selection), &text, &length) != 1)
        return std::nullopt;
    return kit::text::utf8(kit::text::scalars(std::string_view(text, length)));
}

bool TerminalScreenView::copyGaveUp() const { return kx_terminal_copy_gave_up(engine_) != 0; }

int TerminalScreenView::wordClass(int character) const { return kx_terminal_word_class(engine_, character); }

std::vector<std::string> TerminalScreenView::encodingNames()
{
    std::vector<std::string> names;
    for (int index = 0; const char *name = kx_terminal_encoding_name(index); ++index)
        names.emplace_back(name);
    return names;
}

void TerminalScreenView::scroll(int lines)
{
    kx_terminal_scroll(engine_, lines);
    announce();
}

void TerminalScreenView::scrollTo(int line)
{
    kx_terminal_scroll_to(engine_, line);
    announce();
}

void TerminalScreenView::clearScrollback()
{
    kx_terminal_clear_scrollback(engine_);
    announce();
}

void TerminalScreenView::setFocused(bool focused) { kx_terminal_focus(engine_, focused ? 1 : 0); }

bool TerminalScreenView::resize(int columns, int rows)
{
    columns = int(kit::TerminalDimensions::columnRange.clamp(columns));
    rows = int(kit::TerminalDimensions::rowRange.clamp(rows));
    if (columns == columns_ && rows == rows_)
        return false;
    columns_ = columns;
    rows_ = rows;
    kx_terminal_resize(engine_, columns, rows);
    return true;
}

void TerminalScreenView::announce(bool outputArrived)
{
    ++revision_;
    emit changed(outputArrived);
}

std::uint64_t TerminalScreenView::paintRevision() const { return kx_terminal_paint_revision(engine_); }

bool TerminalScreenView::takeEnginePaint()
{
    const std::uint64_t now = paintRevision();
    if (now == notedPaintRevision_)
        return false;
    notedPaintRevision_ = now;
    return true;
}

} // namespace app
