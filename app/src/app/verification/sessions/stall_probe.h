/*
 * The stall probe of the "network-stall" self-test: while the peer is silent, the terminal window
 * is narrowed, the configuration window opened and closed with Escape, and the main thread sampled
 * every 25 ms. The flag machine and the sampling loop take their world and clock as functions,
 * so tests drive them without windows or waiting; exerciseStalledWindow binds them to the real
 * window, canvas and configuration window.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include <chrono>
#include <functional>

class QWidget;

namespace app {

class AppModel;
class TerminalSession;

namespace verification {

// Each set once and kept; `opened` and `escaped` are set together, by the Escape that was sent.
struct StallFlags {
    bool resized = false;
    bool opened = false;
    bool escaped = false;
    bool returned = false;

    friend bool operator==(const StallFlags &, const StallFlags &) = default;
};

// What the probe's rules read and do.
struct StallWorld {
    // The grid lost columns and the canvas drew after the resize.
    std::function<bool()> repaintedNarrower;
    std::function<void()> openConfiguration;
    // The configuration window exists, is shown and is the active window.
    std::function<bool()> configurationIsKey;
    std::function<void()> pressEscape;
    // The configuration window exists and is shown.
    std::function<bool()> configurationShown;
    std::function<bool()> terminalIsKey;
};

// The one rule the flags select, applied once: narrowed and repainted opens the configuration
// window; once it is key Escape goes to it; once it is gone and the terminal is key, returned.
// A rule whose condition is false changes nothing.
void applyStallRule(StallFlags &flags, const StallWorld &world);

using StallClock = std::chrono::steady_clock;
using StallNow = std::function<StallClock::time_point()>;

inline constexpr int stallIterations = 70;
inline constexpr std::chrono::milliseconds stallStep{25};

struct StallSamples {
    StallFlags flags;
    // The largest time between two samples, the start counting as the first.
    StallClock::duration largestGap{};
};

// Exactly stallIterations rounds, never fewer: a sleep of stallStep, a sample of `now`, then
// applyStallRule.
Task<StallSamples> sampleStall(StallWorld world, StallClock::time_point start, StallNow now, WaitSleep sleep);

// The probe on the stalled session's window: "probe-during-stall" typed, the content narrowed by
// 64 points, the rounds, then the PASS line; throws kit::ProfileError "Stalled terminal canvas
// missing" without the session's canvas, or the responsiveness sentence with the flags and the
// largest gap.
Task<> exerciseStalledWindow(AppModel &model, QWidget *window, TerminalSession *session);

} // namespace verification
} // namespace app
