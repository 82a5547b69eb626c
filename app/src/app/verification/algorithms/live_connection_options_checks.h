/*
 * The live connection-options checks: two connections through the real helper to the driver's
 * loopback sshd (connection_options_fixture.h), with a remote PTY requested and then without
 * one. Each is launched, answered "Connect Once" at its host-key sheet, waited for until its
 * shell started, offered no connection page by a live Change Settings, given a command that
 * prints whether its input is a terminal and exits, and reaped; four checks each.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"

namespace app {
class AppModel;
}

namespace app::verification {

// The fixture reader's errors, and ProfileError "Missing live connection fixture window" (no
// terminal window after a connect), "Missing fixture host-key request" (no host-key sheet, or
// another sheet in its place) or "Interactive fixture did not become ready: " with the
// session's state, event log and terminal text end the run. Windows stay open; the caller
// stops their sessions.
Task<> liveConnectionOptionsChecks(AppModel &model, const Check &check);

} // namespace app::verification
