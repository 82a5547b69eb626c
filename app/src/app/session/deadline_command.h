/*
 * DeadlineCommand: one command the session sends down the helper event channel whose result must
 * come back in time (the SSH rekey, the serial Break). It holds what the window shows (ready,
 * pending, the last error) and the rules: when it may be sent, which result it still takes, what a
 * passed deadline or a lost channel means. NativeHelperRequests owns one per command and carries
 * out what each step asks of it (close the channel, announce the change, log a line).
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

class DeadlineCommand {
public:
    using Clock = std::chrono::steady_clock;

    // One command: its frame, its time limit, its sentences.
    struct Row {
        std::span<const std::uint8_t> frame;
        Clock::duration timeout;
        // A command whose result is in doubt ends the channel and is gone with it.
        bool failureClosesChannel = false;
        std::string_view requested;
        std::string_view timedOut;
        std::string_view unsent;
        // Logged for a result after the deadline; empty: such a result breaks the channel's rules.
        std::string_view late;
    };

    // How the helper's result ends the request.
    struct Outcome {
        std::string line;
        bool failed = false;
        bool staysReady = true;
    };

    // What a step asks of the owner, in this order.
    struct Effect {
        bool closeChannel = false;
        bool changed = false;
        std::string event;
    };

    explicit DeadlineCommand(const Row &row) : row_(&row) {}

    const Row &row() const { return *row_; }
    bool ready() const { return ready_; }
    bool pending() const { return pending_; }
    const std::optional<std::string> &error() const { return error_; }

    // A launch's fresh start.
    Effect reset();
    // The session stops: nothing ready or pending, the error stays.
    Effect stop();
    // The helper said whether it can carry the command out.
    Effect setReady(bool ready);

    // One request at a time, and none after a result went missing.
    bool canSend() const { return ready_ && !pending_ && !timedOut_; }
    bool acceptsResult() const { return pending_ || (timedOut_ && !row_->late.empty()); }

    // The frame went out at `now`, or could not be written.
    Effect sent(Clock::time_point now);
    Effect unsent();
    // The helper's result, once acceptsResult().
    Effect finish(Outcome outcome);
    // The tick's check of the deadline and the channel.
    Effect check(Clock::time_point now, bool channelOpen);

private:
    Effect set(bool ready, bool pending, std::optional<std::string> error);
    Effect timeOut();

    const Row *row_;
    bool ready_ = false;
    bool pending_ = false;
    std::optional<std::string> error_;
    std::optional<Clock::time_point> deadline_;
    // No result came in time (or the frame never went out): Restart before another request.
    bool timedOut_ = false;
};

} // namespace app
