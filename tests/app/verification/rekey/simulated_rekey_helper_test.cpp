/*
 * The manual rekey scenario's fake helpers under python3 on a pseudo-terminal and a socket
 * pair, with their delays cut to a tenth of a second: each offers the capability, prints its
 * marker, takes the one 6-byte request (also in two pieces) and answers with exactly its mode's
 * frames, or closes the channel, or answers late; a wrong request ends it with an error.
 */
#include "app/verification/rekey/simulated_rekey_helper.h"

#include "../core/python_fake_helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using app::verification::SimulatedRekeyMode;
using app::verification::simulatedRekeyScript;

const std::string capability("\x00\x00\x00\x03\x04\x00\x01", 7);
const std::string request("\x00\x00\x00\x02\x04\x01", 6);
const app::verification::SimulatedRekeyDelays quick{0.3, 0.1};

// Started, its capability read and its marker seen, as a session sees them.
struct StartedHelper {
    explicit StartedHelper(SimulatedRekeyMode mode) : helper(simulatedRekeyScript(mode, quick), "")
    {
        EXPECT_EQ(helper.readChannel(), capability);
        EXPECT_NE(helper.terminalUntil("SIMULATED_REKEY_CONTROL").find("SIMULATED_REKEY_CONTROL"),
                  std::string::npos);
    }
    app_test::PythonFakeHelper helper;
};

TEST(SimulatedRekeyHelper, EachModeAnswersTheRequestWithExactlyItsFrames)
{
    const struct {
        SimulatedRekeyMode mode;
        bool split; // the request in two writes
        std::optional<std::string> answer; // none: the channel is closed instead
    } cases[] = {
        {SimulatedRekeyMode::unavailable, false,
         std::string("\x00\x00\x00\x03\x04\x02\x01\x00\x00\x00\x03\x04\x00\x00", 14)},
        {SimulatedRekeyMode::busy, true,
         std::string("\x00\x00\x00\x03\x04\x02\x02\x00\x00\x00\x03\x04\x00\x02", 14)},
        {SimulatedRekeyMode::closed, false, std::nullopt},
        {SimulatedRekeyMode::timeout, false, std::string("\x00\x00\x00\x03\x04\x02\x00", 7)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(app::verification::simulatedRekeyName(c.mode)));
        StartedHelper started(c.mode);
        if (c.split) {
            started.helper.send(request.substr(0, 3));
            EXPECT_EQ(started.helper.readChannel(100ms), std::nullopt);
            started.helper.send(request.substr(3));
        } else {
            started.helper.send(request);
        }
        if (c.answer) {
            if (c.mode == SimulatedRekeyMode::timeout) {
                EXPECT_EQ(started.helper.readChannel(150ms), std::nullopt) << "answered before its delay";
            }
            EXPECT_EQ(started.helper.readChannel(), c.answer);
        } else {
            EXPECT_TRUE(started.helper.channelEnds());
        }
        EXPECT_EQ(started.helper.finish().second, 0);
    }
}

TEST(SimulatedRekeyHelper, AnythingButTheRequestEndsItWithAnErrorAndNoAnswer)
{
    // A Break request, and the rekey request with a wrong length word.
    for (const std::string &wrong :
         {std::string("\x00\x00\x00\x02\x03\x01", 6), std::string("\x00\x00\x00\x03\x04\x01", 6)}) {
        StartedHelper started(SimulatedRekeyMode::unavailable);
        started.helper.send(wrong);
        EXPECT_TRUE(started.helper.channelEnds());
        EXPECT_NE(started.helper.finish().second, 0);
    }
}

} // namespace
