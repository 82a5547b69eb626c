/*
 * A terminal session as a canvas's grid source (session_grid_source.h).
 */
#include "app/canvas/session_grid_source.h"

#include "app/session/terminal_session.h"

namespace app {

kx_terminal *SessionGridSource::engine() const
{
    return session_.engine();
}

const kit::TerminalOptions &SessionGridSource::options() const
{
    return session_.options();
}

int SessionGridSource::columns() const
{
    return session_.columns();
}

int SessionGridSource::rows() const
{
    return session_.rows();
}

std::uint64_t SessionGridSource::revision() const
{
    return session_.revision();
}

void SessionGridSource::notePaintRevision(std::uint64_t paintRevision)
{
    session_.setLastPaintRevision(paintRevision);
}

void SessionGridSource::resize(int columns, int rows)
{
    session_.resize(columns, rows);
}

void SessionGridSource::setChangeHook(std::function<void(bool)> hook)
{
    session_.onChange = std::move(hook);
}

void SessionGridSource::notifyChange()
{
    session_.notifyViewChange();
}

void SessionGridSource::input(std::string_view utf8)
{
    session_.input(utf8);
}

} // namespace app
