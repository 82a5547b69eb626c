/*
 * The Break suite's fixture without the application: which device names pass as the driver's
 * pseudo-terminal lines, where the description may lie and what it must list, and the fake
 * helper's script run by python3 on a pseudo-terminal and a socket pair standing in for the
 * session: its ready frame and text, the one request it takes (even in pieces), its answer in
 * "error" mode, its silence in "timeout" mode, and its end on any other request.
 */
#include "app/verification/serial/serial_break_fixture.h"

#include "../../../kit/kit_test_support.h"
#include "../core/python_fake_helper.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using app::verification::isPseudoTerminalPath;
using app::verification::readSerialBreakDevices;

const std::string readyFrame("\x00\x00\x00\x02\x03\x00", 6);
const std::string breakRequest("\x00\x00\x00\x02\x03\x01", 6);

TEST(SerialBreakFixture, OnlyANumberedPseudoTerminalSlavePasses)
{
    const struct {
        const char *path;
        bool passes;
    } cases[] = {
        {"/dev/pts/3", true},       {"/dev/pts/17", true},
        {"/dev/pts/../sda", false}, {"/dev/ttys003", false},
        {"/dev/pts/", false},       {"/dev/pts/ptmx", false},
        {"/dev/pts/3/", false},     {"/dev/pts/3/../../sda", false},
        {"dev/pts/3", false},       {"/dev/pts//3", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPseudoTerminalPath(c.path), c.passes) << c.path;
}

class SerialBreakDescriptionTest : public testing::Test {
protected:
    void TearDown() override { ::unsetenv("APP_CONNECTION_FIXTURE_INFO"); }

    // The devices of this description in that folder, joined by blanks, or the error's sentence.
    std::string outcome(const kit::Json &document, const kit_test::TemporaryFolder &where)
    {
        std::ofstream(where / "fixture.json") << document.dump();
        ::setenv("APP_CONNECTION_FIXTURE_INFO", (where / "fixture.json").c_str(), 1);
        return attempt();
    }

    static std::string attempt()
    {
        try {
            std::string read;
            for (const std::string &device : readSerialBreakDevices())
                read += (read.empty() ? "" : " ") + device;
            return read;
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{app::verification::kSerialBreakFixturePrefix};
    kit_test::TemporaryFolder elsewhere{app::verification::kHostKeysFixturePrefix};
};

TEST_F(SerialBreakDescriptionTest, ExactlyTwoLinesUnderTheBreakPrefix)
{
    const std::string invalid = "Invalid pseudo-device fixture";
    const struct {
        kit::Json document;
        std::string expected;
    } cases[] = {
        {{{"devices", {"/dev/pts/3", "/dev/pts/4"}}, {"extra", 1}}, "/dev/pts/3 /dev/pts/4"},
        {{{"devices", {"/dev/pts/3"}}}, invalid},
        {{{"devices", {"/dev/pts/3", "/dev/pts/4", "/dev/pts/5"}}}, invalid},
        {{{"devices", {"/dev/pts/3", "/dev/ttys004"}}}, invalid},
        {{{"devices", {"/dev/pts/../sda", "/dev/pts/4"}}}, invalid},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outcome(c.document, folder), c.expected) << c.document.dump();
    // A wrong type is the reader's own error, naming the key.
    EXPECT_NE(outcome({{"devices", "/dev/pts/3"}}, folder).find("devices"), std::string::npos);
}

TEST_F(SerialBreakDescriptionTest, ADescriptionOutsideTheBreakFolderOrNoneIsMissing)
{
    EXPECT_EQ(outcome({{"devices", {"/dev/pts/3", "/dev/pts/4"}}}, elsewhere),
              "Missing private serial fixture");
    ::unsetenv("APP_CONNECTION_FIXTURE_INFO");
    EXPECT_EQ(attempt(), "Missing private serial fixture");
}

std::string helperScript() { return std::string(app::verification::serialBreakHelperScript()); }

TEST(SerialBreakHelper, ErrorModeAnswersTheRequestWithErrorNumberFive)
{
    app_test::PythonFakeHelper helper(helperScript(), "error");
    EXPECT_EQ(helper.readChannel(), readyFrame);
    EXPECT_NE(helper.terminalUntil("SIMULATED_SERIAL_CONTROL").find("SIMULATED_SERIAL_CONTROL"),
              std::string::npos);
    // In two pieces, as a socket may deliver it.
    helper.send(breakRequest.substr(0, 3));
    EXPECT_EQ(helper.readChannel(300ms), std::nullopt);
    helper.send(breakRequest.substr(3));
    EXPECT_EQ(helper.readChannel(), std::string("\x00\x00\x00\x06\x03\x02\x00\x00\x00\x05", 10));
}

TEST(SerialBreakHelper, TimeoutModeTakesTheRequestAndStaysSilent)
{
    app_test::PythonFakeHelper helper(helperScript(), "timeout");
    EXPECT_EQ(helper.readChannel(), readyFrame);
    helper.send(breakRequest);
    EXPECT_EQ(helper.readChannel(1500ms), std::nullopt);
}

TEST(SerialBreakHelper, AnyOtherRequestEndsItWithAnErrorAndNoAnswer)
{
    app_test::PythonFakeHelper helper(helperScript(), "error");
    EXPECT_EQ(helper.readChannel(), readyFrame);
    helper.send(std::string("\x00\x00\x00\x02\x04\x01", 6)); // a rekey request
    EXPECT_EQ(helper.readChannel(), std::nullopt);
    const auto [output, status] = helper.finish();
    EXPECT_NE(output.find("unexpected request 000000020401"), std::string::npos) << output;
    EXPECT_NE(status, 0);
}

} // namespace
