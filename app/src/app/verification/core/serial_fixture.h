/*
 * The serial pseudo-terminal fixture: a fresh pseudo-terminal pair whose slave stands in for a
 * serial device. A check group binds an imported serial session to the slave's path, so the
 * connection helper it opens runs against that path, and writes to the master what the line
 * "receives". Both descriptors are close-on-exec from birth and stay open exactly while the body
 * runs. Also the kernel's window size of a session's pseudo-terminal, which the window-size
 * checks compare against.
 */
#pragma once

#include "app/canvas/terminal_grid_geometry.h"
#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

namespace app {

class TerminalSession;

namespace verification {

// The body gets the slave's device path and the master descriptor.
using SerialFixtureBody = std::function<Task<>(std::string device, int master)>;

// Awaits the body with a new pair, then closes the master and then the slave, whichever way the
// body ends; its error passes on unchanged. Throws kit::ProfileError "Cannot create the serial
// PTY fixture" (no pair, nothing left open), "Cannot isolate the fixture descriptors from the
// child process" (a descriptor without close-on-exec) or "Missing serial fixture path" (no slave
// name); after those nothing of the pair stays open.
Task<> withSerialFixture(SerialFixtureBody body);

// Whether the session can send a serial break (its helper has opened the device and reported it
// ready) within `wait`, which ends early when the session stops or goes.
Task<bool> serialLineReady(QPointer<TerminalSession> session, BoundedWait wait);

// The line "receives" `bytes`: once the serial line is ready within `wait`, they are written to
// the master in one call. ProfileError(failed) when the session is not ready or
// the write is short. The helper then prints them into the terminal.
Task<> sendOnSerialLine(QPointer<TerminalSession> session, int master, std::string bytes, BoundedWait wait,
                        std::string failed);

// The kernel's columns and rows of the session's pseudo-terminal; absent for a closed one or a
// failed query, which the checks count as a mismatch.
std::optional<GridSize> kernelSize(const TerminalSession &session);

} // namespace verification
} // namespace app
