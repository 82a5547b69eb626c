/*
 * A bare engine terminal as a canvas's grid source (engine_grid_source.h).
 */
#include "app/canvas/engine_grid_source.h"

namespace app {

EngineGridSource::EngineGridSource(int columns, int rows, kit::TerminalOptions options)
    : terminal_(columns, rows), options_(std::move(options))
{
    terminal_.applyColours(options_);
}

void EngineGridSource::setOptions(kit::TerminalOptions options)
{
    options_ = std::move(options);
    terminal_.applyColours(options_);
    screen().announce();
}

} // namespace app
