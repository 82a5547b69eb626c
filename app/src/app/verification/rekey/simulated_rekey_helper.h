/*
 * The fake connection helpers of the manual rekey scenario's second phase: one python3 script
 * per mode, each offering repeat key exchange on the event channel, taking the one request and
 * then answering it as unavailable or busy, closing the channel, or answering only after the
 * session's deadline; and the Disconnect case's helper, which offers it and never reads. The
 * delays are parameters so a test runs the same text quickly.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace app::verification {

enum class SimulatedRekeyMode { unavailable, busy, closed, timeout };

inline constexpr std::array<SimulatedRekeyMode, 4> simulatedRekeyModes{
    SimulatedRekeyMode::unavailable, SimulatedRekeyMode::busy, SimulatedRekeyMode::closed,
    SimulatedRekeyMode::timeout};

inline constexpr char simulatedRekeyMarker[] = "SIMULATED_REKEY_CONTROL";

// "unavailable", "busy", "closed", "timeout".
std::string_view simulatedRekeyName(SimulatedRekeyMode mode);

struct SimulatedRekeyDelays {
    // The timeout mode's silence after the request, before its late result.
    double lateResult = 31.5;
    // Every mode's sleep before it ends.
    double linger = 10.0;
};

// The script for -c: the capability offered (04 00 01), the marker line, the request (04 01)
// required, then the mode's own answer.
std::string simulatedRekeyScript(SimulatedRekeyMode mode, SimulatedRekeyDelays delays = {});

// The script for -c: the capability offered (04 00 01), then `linger` seconds of sleep with the
// channel never read and nothing printed, so a request stays pending until the session stops.
std::string pendingRekeyScript(double linger = 20.0);

} // namespace app::verification
