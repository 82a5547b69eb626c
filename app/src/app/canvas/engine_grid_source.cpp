/*
 * A bare engine terminal as a canvas's grid source (engine_grid_source.h).
 */
#include "app/canvas/engine_grid_source.h"

#include "kit/terminal_dimensions.h"

#include <tidewell/kx.h>

#include <algorithm>

namespace app {

EngineGridSource::EngineGridSource(int columns, int rows, kit::TerminalOptions options)
    : engine_(kx_terminal_new(columns, rows)), options_(std::move(options)),
      columns_(int(kit::TerminalDimensions::columnRange.clamp(columns))), rows_(int(kit::TerminalDimensions::rowRange.clamp(rows)))
{
    applyColours();
}

EngineGridSource::~EngineGridSource()
{
    kx_terminal_free(engine_);
}

void EngineGridSource::resize(int columns, int rows)
{
    columns = int(kit::TerminalDimensions::columnRange.clamp(columns));
    rows = int(kit::TerminalDimensions::rowRange.clamp(rows));
    if (columns == columns_ && rows == rows_)
        return;
    columns_ = columns;
    rows_ = rows;
    kx_terminal_resize(engine_, columns, rows);
    changed(false);
}

void EngineGridSource::feed(std::string_view bytes)
{
    kx_terminal_feed(engine_, bytes.data(), bytes.size());
    settle();
    changed(true);
}

void EngineGridSource::input(std::string_view utf8)
{
    kx_terminal_input(engine_, utf8.data(), utf8.size());
}

void EngineGridSource::setOptions(kit::TerminalOptions options)
{
    options_ = std::move(options);
    applyColours();
    changed(false);
}

void EngineGridSource::applyColours()
{
    for (int index = 0; index < int(kit::TerminalOptions::defaultColours.size()); ++index)
        kx_terminal_set_colour(engine_, index, options_.colour(index));
    kx_terminal_apply_options(engine_, 0);
    settle();
}

void EngineGridSource::settle()
{
    // The engine's update pass, which also hands the live palette to the handle, runs from its
    // timers and callbacks; a session's tick runs them, a bare terminal does it here.
    kx_terminal_tick();
}

void EngineGridSource::changed(bool outputArrived)
{
    ++revision_;
    if (hook_)
        hook_(outputArrived);
}

} // namespace app
