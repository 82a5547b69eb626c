/*
 * A terminal session as a canvas's grid source (session_grid_source.h).
 */
#include "app/canvas/session_grid_source.h"

#include "app/session/terminal_session.h"

namespace app {

TerminalScreenView &SessionGridSource::screen() const { return session_.screen(); }

const kit::TerminalOptions &SessionGridSource::options() const { return session_.options(); }

void SessionGridSource::resize(int columns, int rows) { session_.resize(columns, rows); }

void SessionGridSource::input(std::string_view utf8) { session_.input(utf8); }

} // namespace app
