/*
 * The Break suite's fixture and fake helper (serial_break_fixture.h).
 */
#include "app/verification/serial/serial_break_fixture.h"

#include "app/verification/core/control_helper_script.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/require.h"
#include "app/verification/core/script_fixture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace app::verification {

namespace {

constexpr std::size_t fixtureLimit = 4095;

const PrivateFixtureRefusals refusals{
    "Missing private serial fixture",
    "Missing private serial fixture",
    "Invalid pseudo-device fixture",
};

// Group 3 of the event channel: serial Break.
constexpr char breakGroup = 3;
constexpr char capabilityMessage = 0;
constexpr char requestMessage = 1;
constexpr char resultMessage = 2;
// What the "error" mode's driver answers: EIO.
constexpr std::uint32_t driverError = 5;
// Longer than the session's diagnostic wait.
constexpr double lingerSeconds = 9;

std::string breakFrame(std::string payload) { return fixtureString(std::string{breakGroup} + payload); }

// The helper's mode comes as its one argument.
std::string answerLines()
{
    return "if sys.argv[1] == 'error':\n"
           "    os.write(fd, " +
           pythonBytes(breakFrame(std::string{resultMessage} + fixtureWord(driverError))) + ")\n" +
           pythonSleep(lingerSeconds);
}

} // namespace

bool isPseudoTerminalPath(std::string_view path)
{
    const std::string_view prefix = kPseudoTerminalPrefix;
    if (!path.starts_with(prefix) || path.size() == prefix.size())
        return false;
    return std::ranges::all_of(path.substr(prefix.size()), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> readSerialBreakDevices()
{
    const PrivateFixture fixture =
        readPrivateFixture("APP_CONNECTION_FIXTURE_INFO", kSerialBreakFixturePrefix, fixtureLimit, refusals);
    auto devices = fixture.file.fields().required<std::vector<std::string>>("devices");
    require(devices.size() == 2 && std::ranges::all_of(devices, isPseudoTerminalPath),
            "Invalid pseudo-device fixture");
    return devices;
}

std::string serialBreakHelperScript()
{
    return controlHelperScript(breakFrame({capabilityMessage}), serialBreakReadyText,
                               breakFrame({requestMessage}), answerLines());
}

} // namespace app::verification
