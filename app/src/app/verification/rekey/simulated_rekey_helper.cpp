/*
 * The manual rekey scenario's fake helpers (simulated_rekey_helper.h).
 */
#include "app/verification/rekey/simulated_rekey_helper.h"

#include "app/verification/core/control_helper_script.h"
#include "app/verification/core/script_fixture.h"

namespace app::verification {

namespace {

// Group 4 of the event channel: repeat key exchange.
constexpr char rekeyGroup = 4;
constexpr char capabilityMessage = 0;
constexpr char requestMessage = 1;
constexpr char resultMessage = 2;

// Capability values, then result values.
constexpr char offered = 0x01;
constexpr char withdrawn = 0x00;
constexpr char busy = 0x02;
constexpr char done = 0x00;
constexpr char unavailable = 0x01;

// A frame is its payload's length as a word, then the payload: a fixture string.
std::string rekeyFrame(char message, char value)
{
    return fixtureString(std::string{rekeyGroup, message, value});
}

// The result and the capability that follows it go out in one write.
std::string refusal(char result, char capability)
{
    return "os.write(fd, " +
           pythonBytes(rekeyFrame(resultMessage, result) + rekeyFrame(capabilityMessage, capability)) + ")";
}

std::string modeLines(SimulatedRekeyMode mode, const SimulatedRekeyDelays &delays)
{
    switch (mode) {
    case SimulatedRekeyMode::unavailable: return refusal(unavailable, withdrawn);
    case SimulatedRekeyMode::busy: return refusal(busy, busy);
    case SimulatedRekeyMode::closed: return "os.close(fd)";
    case SimulatedRekeyMode::timeout:
        return pythonSleep(delays.lateResult) + "\nos.write(fd, " +
               pythonBytes(rekeyFrame(resultMessage, done)) + ")";
    }
    return {};
}

} // namespace

std::string_view simulatedRekeyName(SimulatedRekeyMode mode)
{
    switch (mode) {
    case SimulatedRekeyMode::unavailable: return "unavailable";
    case SimulatedRekeyMode::busy: return "busy";
    case SimulatedRekeyMode::closed: return "closed";
    case SimulatedRekeyMode::timeout: return "timeout";
    }
    return {};
}

std::string simulatedRekeyScript(SimulatedRekeyMode mode, SimulatedRekeyDelays delays)
{
    return controlHelperScript(rekeyFrame(capabilityMessage, offered), simulatedRekeyMarker,
                               fixtureString(std::string{rekeyGroup, requestMessage}),
                               modeLines(mode, delays) + "\n" + pythonSleep(delays.linger));
}

std::string pendingRekeyScript(double linger)
{
    return "import os, time\n"
           "fd = int(os.environ['TIDEWELL_EVENT_FD'])\n"
           "os.write(fd, " +
           pythonBytes(rekeyFrame(capabilityMessage, offered)) + ")\n" + pythonSleep(linger) + "\n";
}

} // namespace app::verification
