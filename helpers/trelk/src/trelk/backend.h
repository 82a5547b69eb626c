/*
 * The protocol backend interface of trelk: one backend per connection kind (raw TCP, Telnet,
 * Rlogin, serial line; SSH plugs in the same way), driven by TrelkSession (trelk_session.h),
 * which is the BackendHost that takes received bytes to the terminal and hears of the end.
 */
#pragma once

#include "helper/terminal_io.h"

#include <string_view>

namespace trelk {

class BackendHost {
public:
    virtual ~BackendHost() = default;
    // Received bytes for the terminal.
    virtual void deliver(std::string_view bytes) = 0;
    // True while the terminal has more queued output than it should: backends stop reading.
    virtual bool terminalFull() const = 0;
    // The connection ended without fault (the peer closed it): the helper ends with `status`.
    virtual void ended(int status) = 0;
    // The backend's automatic echo or editing choice changed.
    virtual void lineModesChanged() = 0;
    // The backend's queued output went out: it may take input again.
    virtual void backendWritable() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Connects and greets; may wait in the event loop. Throws FatalError.
    virtual void start() = 0;
    // Bytes from the user, after local editing.
    virtual void send(std::string_view bytes) = 0;
    virtual void resize(const helper::WindowSize &) {}
    // The terminal drained: read again if reading was paused.
    virtual void resumeReading() = 0;
    // False while the peer is not taking what was sent: the user's input then waits.
    virtual bool acceptsInput() const = 0;
    // What "Auto" local echo and line editing mean for this protocol at this moment.
    virtual bool autoEcho() const = 0;
    virtual bool autoEdit() const = 0;
    // What ends a locally edited line.
    virtual std::string_view lineEnd() const { return "\r"; }
};

} // namespace trelk
