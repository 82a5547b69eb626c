/*
 * TerminalSession's tick, every 1/60 s on the main thread: the helper's requests
 * (NativeHelperRequests), the child's output into the engine within a bounded budget, the
 * engine's timers, the remote window requests, queued input to the child, paint, bell, title,
 * the end of the session and autocopy, then the view's change hook.
 */
#include "app/session/terminal_session.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <tidewell/kx.h>

#include <QApplication>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace app {

namespace {

constexpr std::size_t readSize = 16'384;
constexpr std::size_t readBudget = 262'144;
constexpr int maximumReads = 256;
constexpr int readsBetweenClockChecks = 8;
constexpr auto readTimeBudget = std::chrono::milliseconds(4);
constexpr std::size_t titleCharacters = 200;

constexpr int requestNone = 0;
constexpr int requestGrid = 1;
constexpr int requestPixels = 2;
constexpr int queryPosition = 3;
constexpr int queryPixels = 4;

bool windowRequestPending(kx_terminal *engine) { return kx_terminal_window_request_pending(engine) != 0; }

// A remote grid request the window may follow; an out-of-range one is ignored.
std::optional<kit::TerminalDimensions> validGrid(int columns, int rows)
{
    try {
        return kit::TerminalDimensions(columns, rows);
    } catch (const kit::ProfileError &) {
        return std::nullopt;
    }
}

// The kernel holds only some tens of KiB for the master, so a child writing in bulk stalls long
// before the next tick. Once a tick has read a full buffer (a stalled writer, not an echo), a
// drained master is waited on for the rest of the read budget.
bool awaitMore(int fd, std::chrono::steady_clock::time_point deadline)
{
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
        return false;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)};
    pollfd ready{fd, POLLIN, 0};
    return ppoll(&ready, 1, &wait, nullptr) > 0;
}

std::string withoutControls(std::string_view utf8)
{
    std::u32string kept;
    for (char32_t c : kit::text::scalars(utf8))
        if (!common::isUnsafeDisplayScalar(c))
            kept.push_back(c);
    return kit::text::utf8(kept);
}

} // namespace

TerminalSession::ChildOutput TerminalSession::readChild()
{
    ChildOutput output;
    const int fd = child_.master();
    if (fd < 0 || eof_ || windowRequestPending(engine_) || heldOutput_.pastLimit(engine_))
        return output;
    char buffer[readSize];
    const auto deadline = std::chrono::steady_clock::now() + readTimeBudget;
    for (int readNumber = 1; readNumber <= maximumReads; ++readNumber) {
        const ssize_t n = read(fd, buffer, std::min(readSize, readBudget - output.bytes));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // A pseudo-terminal whose child side is gone reads as EIO.
            eof_ = true;
            break;
        }
        if (n < 0 && (output.bytes < readSize || !awaitMore(fd, deadline)))
            break;
        if (n < 0)
            continue;
        output.firstReadHadData = output.firstReadHadData || readNumber == 1;
        heldOutput_.feed(engine_, buffer, std::size_t(n));
        output.bytes += std::size_t(n);
        if (output.bytes >= readBudget || windowRequestPending(engine_) || heldOutput_.pastLimit(engine_))
            break;
        if (readNumber % readsBetweenClockChecks == 0 && std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return output;
}

void TerminalSession::serveWindowRequests()
{
    const bool allowed =
        isRunning_ && child_.master() >= 0 && !eof_ && !options_.flag(kit::TerminalFlag::no_remote_resize);
    int x = 0;
    int y = 0;
    if (kx_terminal_take_move_request(engine_, &x, &y) == 1 && allowed && x >= 0 && y >= 0 && onMoveRequest)
        onMoveRequest(*this, x, y);

    int a = 0;
    int b = 0;
    const int kind = kx_terminal_get_window_request(engine_, &a, &b);
    if (kind == requestNone)
        return;
    if (allowed) {
        if (kind == requestGrid && onResizeRequest) {
            if (const std::optional<kit::TerminalDimensions> grid = validGrid(a, b))
                onResizeRequest(*this, {ApplicationResizeRequest::Grid{*grid}});
        } else if (kind == requestPixels && onResizeRequest) {
            onResizeRequest(*this, {ApplicationResizeRequest::Pixels{a, b}});
        } else if ((kind == queryPosition || kind == queryPixels) && windowGeometry) {
            const auto query =
                kind == queryPosition ? ApplicationGeometryQuery::position : ApplicationGeometryQuery::pixels;
            if (const std::optional<std::pair<int, int>> answer = windowGeometry(*this, query))
                kx_terminal_report_window_geometry(engine_, answer->first, answer->second);
        }
    }
    kx_terminal_complete_window_request(engine_);
    kx_terminal_tick();
}

void TerminalSession::takeBell()
{
    if (kx_terminal_take_bell_event(engine_) != 0 && options_.dockBounceOnBell && isRunning_)
        publish(*this, bellAttentionGeneration_, bellAttentionGeneration_ + 1,
                &TerminalSession::bellAttentionGenerationChanged);
    if (kx_terminal_take_bell(engine_) == 1)
        QApplication::beep();
}

void TerminalSession::takeRemoteTitle()
{
    std::string remote = kx_terminal_title(engine_);
    if (remote == lastRemoteTitle_)
        return;
    lastRemoteTitle_ = remote;
    if (!remote.empty())
        setTitle(std::string(kit::text::graphemePrefix(withoutControls(remote), titleCharacters)));
}

void TerminalSession::tick()
{
    if (engineBusyAsking())
        return;
    const auto start = tickProbe ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    nativeRequests_.tick();
    const ChildOutput output = readChild();
    bool activity = output.firstReadHadData;
    kx_terminal_tick();
    serveWindowRequests();
    drainEngine();
    if (screen_->takeEnginePaint())
        activity = true;
    takeBell();
    takeRemoteTitle();
    if (eof_ && child_.master() >= 0)
        closeDescriptor();
    bool reaped = false;
    if (const std::optional<int> status = child_.poll()) {
        exitStatus_ = status;
        reaped = true;
    }
    const bool ended = finishIfEnded(activity, reaped);
    takeAutocopy();
    refreshLoggingError();
    if (activity || ended)
        screen_->announce(output.bytes > 0 && isRunning_);
    if (tickProbe)
        tickProbe(output.bytes,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  pending_.size());
}

bool TerminalSession::finishIfEnded(bool activity, bool reaped)
{
    const bool ends = exitStatus_ && !windowRequestPending(engine_) && (eof_ || !(activity || reaped));
    if (!ends)
        return false;
    const int status = *exitStatus_;
    // Handled: the session has no child from here on, before anyone hears of the change, so
    // whoever rereads it on the signals below (the footer's and menus' Restart) sees it ended.
    exitStatus_.reset();
    closeDescriptor();
    pending_.clear();
    nativeRequests_.dropPrompts();
    setRunning(false);
    const std::string text = requestedDisconnect_ ? "Disconnected"
                             : status != 0        ? "Session ended (" + std::to_string(status) + ")"
                                                  : "Session ended";
    setState(text);
    appendEvent(text);
    kx_terminal_finish_input(engine_);
    kx_terminal_close_log(engine_);
    refreshLoggingError();
    // A copy: the callback may remove itself while it runs.
    if (const auto completion = onCompletion)
        completion(status, requestedDisconnect_ || nativeRequests_.cancelledSSHDialog());
    if (!requestedDisconnect_ && onExit)
        onExit(status);
    return true;
}

} // namespace app
