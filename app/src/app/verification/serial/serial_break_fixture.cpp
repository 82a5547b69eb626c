/*
 * The Break suite's fixture and fake helper (serial_break_fixture.h).
 */
#include "app/verification/serial/serial_break_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/fixture_file.h"
#include "app/verification/core/require.h"

#include <algorithm>
#include <cstddef>

namespace app::verification {

namespace {

constexpr std::size_t fixtureLimit = 4095;

const PrivateFixtureRefusals refusals{
    "Missing private serial fixture",
    "Missing private serial fixture",
    "Invalid pseudo-device fixture",
};

// Reads the request to its full six bytes: the channel may hand them over in pieces.
constexpr std::string_view script = R"py(import os, struct, sys, time
fd = int(os.environ['TIDEWELL_EVENT_FD'])
os.write(fd, bytes([0, 0, 0, 2, 3, 0]))
print('SIMULATED_SERIAL_CONTROL', flush=True)
request = b''
while len(request) < 6:
    data = os.read(fd, 6 - len(request))
    assert data, 'the channel closed before a Break request'
    request += data
assert request == bytes([0, 0, 0, 2, 3, 1]), request
if sys.argv[1] == 'error':
    os.write(fd, bytes([0, 0, 0, 6, 3, 2]) + struct.pack('>I', 5))
time.sleep(9)
)py";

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

std::string_view serialBreakHelperScript() { return script; }

} // namespace app::verification
