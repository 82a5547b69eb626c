/*
 * Supervision of the agent child: the stop signals, the lifeline on standard input, and the stop
 * sequence that ends the agent (SIGTERM, then SIGKILL about one second later).
 */
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace guardian {

// The signals that end a run in order; the agent child gets their defaults back.
inline constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Installs stop_signal for SIGTERM, SIGINT and SIGHUP (empty mask, no SA_RESTART) and unblocks
// them.
void install_stop_signals();

// Returns once the agent has ended: by itself, or stopped after the lifeline ended or a stop
// signal arrived. Waits for the agent's pid only.
void supervise_agent(pid_t agent);

} // namespace guardian
