/*
 * An engine terminal without a child (bare_terminal.h).
 */
#include "app/session/bare_terminal.h"

namespace app {

namespace {

// The engine's update pass, which also hands the live palette to the handle, runs from its
// timers and callbacks; a session's tick runs them, a bare terminal does it here.
void settle() { kx_terminal_tick(); }

} // namespace

BareTerminal::BareTerminal(int columns, int rows)
    : engine_(kx_terminal_new(columns, rows)),
      screen_(std::make_unique<TerminalScreenView>(engine_, columns, rows))
{
}

BareTerminal::~BareTerminal() { kx_terminal_free(engine_); }

void BareTerminal::feed(std::string_view bytes)
{
    kx_terminal_feed(engine_, bytes.data(), bytes.size());
    settle();
    screen_->announce(true);
}

void BareTerminal::input(std::string_view utf8) { kx_terminal_input(engine_, utf8.data(), utf8.size()); }

void BareTerminal::applyColours(const kit::TerminalOptions &options)
{
    for (int index = 0; index < int(kit::TerminalOptions::defaultColours.size()); ++index)
        kx_terminal_set_colour(engine_, index, options.colour(index));
    kx_terminal_apply_options(engine_, 0);
    settle();
}

void BareTerminal::resize(int columns, int rows)
{
    if (screen_->resize(columns, rows))
        screen_->announce();
}

} // namespace app
