/*
 * Ending every session when the application quits: each is stopped (its child hung up), the
 * children get one shared grace period to go, and those still there are killed and reaped, so
 * no child outlives the application. The delayed kill of a plain stop() needs an event loop
 * that quitting no longer runs. Used by the application delegate.
 */
#pragma once

#include <chrono>
#include <span>

namespace app {

class TerminalSession;

inline constexpr std::chrono::milliseconds quitGracePeriod{1000};

// Blocks until every child is reaped: at most `grace` for them to end by themselves.
void stopAndReapSessions(std::span<TerminalSession *const> sessions,
                         std::chrono::milliseconds grace = quitGracePeriod);

} // namespace app
