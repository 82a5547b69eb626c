/*
 * TerminalSession's tick, every 1/60 s on the main thread: read the child's output into the
 * engine within a bounded budget, run the engine's timers, move queued input to the child, and
 * end the session once the child has been reaped and its last output shown.
 */
#include "app/session/terminal_session.h"

#include <tidewell/kx.h>

#include <cerrno>
#include <chrono>
#include <unistd.h>

namespace app {

namespace {

constexpr std::size_t readSize = 16'384;
constexpr std::size_t readBudget = 262'144;
constexpr int maximumReads = 256;
constexpr int readsBetweenClockChecks = 8;
constexpr auto readTimeBudget = std::chrono::milliseconds(4);

} // namespace

bool TerminalSession::readChild()
{
    const int fd = child_.master();
    if (fd < 0 || eof_ || kx_terminal_window_request_pending(engine_) != 0)
        return false;
    char buffer[readSize];
    std::size_t total = 0;
    bool firstReadHadData = false;
    const auto deadline = std::chrono::steady_clock::now() + readTimeBudget;
    for (int read_number = 1; read_number <= maximumReads; ++read_number) {
        const ssize_t n = read(fd, buffer, std::min(readSize, readBudget - total));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // A pseudo-terminal whose child side is gone reads as EIO.
            eof_ = true;
            break;
        }
        if (n < 0)
            break;
        firstReadHadData = firstReadHadData || read_number == 1;
        kx_terminal_feed(engine_, buffer, std::size_t(n));
        total += std::size_t(n);
        if (total >= readBudget || kx_terminal_window_request_pending(engine_) != 0)
            break;
        if (read_number % readsBetweenClockChecks == 0 &&
            std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return firstReadHadData;
}

void TerminalSession::tick()
{
    if (engineBusyAsking())
        return;
    bool activity = readChild();
    kx_terminal_tick();
    drainEngine();
    const std::uint64_t paintRevision = kx_terminal_paint_revision(engine_);
    if (paintRevision != lastPaintRevision_) {
        lastPaintRevision_ = paintRevision;
        activity = true;
    }
    if (eof_ && child_.master() >= 0)
        closeDescriptor();
    bool reaped = false;
    if (const std::optional<int> status = child_.poll()) {
        exitStatus_ = status;
        reaped = true;
    }
    finishIfEnded(activity, reaped);
}

void TerminalSession::finishIfEnded(bool activity, bool reaped)
{
    const bool ends = exitStatus_ && kx_terminal_window_request_pending(engine_) == 0 &&
                      (eof_ || !(activity || reaped));
    if (ends) {
        const int status = *exitStatus_;
        closeDescriptor();
        pending_.clear();
        setRunning(false);
        const std::string text = requestedDisconnect_ ? "Disconnected"
                                 : status != 0 ? "Session ended (" + std::to_string(status) + ")"
                                               : "Session ended";
        setState(text);
        appendEvent(text);
        kx_terminal_finish_input(engine_);
        kx_terminal_close_log(engine_);
        refreshLoggingError();
        exitStatus_.reset();
        if (!requestedDisconnect_ && onExit)
            onExit(status);
    }
    refreshLoggingError();
    if (activity || ends)
        notifyChange(activity && isRunning_);
}

} // namespace app
