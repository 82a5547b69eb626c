/*
 * SerialOptions (validation, letters, JSON form) and SerialDeviceDiscovery: the name filter and
 * display order on given names, the port test on a temporary folder, and a scan of this machine.
 */
#include "kit/files/serial_devices.h"
#include "kit/records/serial_options.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace kit;
using kit_test::json;
using kit_test::profileErrorOf;

TEST(SerialOptions, Validation)
{
    const char *error = "Choose 5–8 data bits and 1 or 2 stop bits for a Linux serial connection.";
    struct Case {
        std::int64_t dataBits, stopBits;
        bool valid;
    };
    const Case cases[] = {{8, 1, true},  {5, 2, true},  {4, 1, false}, {9, 1, false},
                          {8, 0, false}, {8, 3, false}, {7, 2, true}};
    for (const auto &c : cases) {
        SerialOptions s;
        s.dataBits = c.dataBits;
        s.stopBits = c.stopBits;
        EXPECT_EQ(profileErrorOf([&] { s.validate(); }), c.valid ? "(no error)" : error)
            << c.dataBits << " " << c.stopBits;
    }
}

TEST(SerialOptions, LettersAndJson)
{
    EXPECT_EQ(argument(SerialParity::none), "n");
    EXPECT_EQ(argument(SerialParity::odd), "o");
    EXPECT_EQ(argument(SerialParity::even), "e");
    EXPECT_EQ(argument(SerialFlowControl::none), "N");
    EXPECT_EQ(argument(SerialFlowControl::xonXoff), "X");
    EXPECT_EQ(argument(SerialFlowControl::rtsCts), "R");
    EXPECT_EQ(rawValue(SerialFlowControl::xonXoff), "XON/XOFF");

    EXPECT_EQ(SerialOptions().toJson(),
              json(R"({"dataBits": 8, "stopBits": 1, "parity": "None", "flowControl": "None"})"));
    auto s = SerialOptions::fromJson(
        json(R"({"dataBits": 9, "stopBits": 1, "parity": "Odd", "flowControl": "RTS/CTS"})"));
    EXPECT_EQ(s.dataBits, 9); // decoding does not check ranges
    EXPECT_EQ(s.parity, SerialParity::odd);
    EXPECT_EQ(s.flowControl, SerialFlowControl::rtsCts);
    EXPECT_THROW(s.validate(), ProfileError);
    EXPECT_EQ(SerialOptions::fromJson(s.toJson()), s);

    for (const char *bad : {R"({"dataBits": 8, "stopBits": 1, "parity": "None"})",
                            R"({"dataBits": 8, "stopBits": 1, "parity": "none", "flowControl": "None"})",
                            R"({"dataBits": "8", "stopBits": 1, "parity": "None", "flowControl": "None"})"})
        EXPECT_THROW(SerialOptions::fromJson(json(bad)), DecodingError) << bad;
}

TEST(SerialDevices, NameFilterAndDisplayOrder)
{
    const std::vector<std::string> names = {"ttyUSB10",      "ttyS1",     "ttyUSB2", "tty0",
                                            "ttyS",          "ttyUSB",    "ttyACM0", "ttyS10",
                                            "ttyS0",         "pts",       "ttyACM1", "cu.usbserial-2",
                                            "ttyUSB\u200d3", "ttyprintk", "ttySA0",  "ttyUSB1\x1b"};
    std::set<std::string> tested;
    auto paths = SerialDeviceDiscovery::paths(names, [&](const std::string &path) {
        tested.insert(path);
        return path != "/dev/ttyS1"; // the test decides, not the name
    });
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyS0", "/dev/ttyS10",
                                               "/dev/ttySA0", "/dev/ttyUSB2", "/dev/ttyUSB10"}));
    EXPECT_EQ(tested.count("/dev/tty0"), 0u); // not even asked about
    EXPECT_EQ(tested.count("/dev/ttyS"), 0u);
    EXPECT_EQ(tested.count("/dev/ttyUSB\u200d3"), 0u);
}

TEST(SerialDevices, EqualNamesKeepListingOrder)
{
    auto paths = SerialDeviceDiscovery::paths({"ttyS1b", "ttyS1B", "ttyS1a"},
                                              [](const std::string &) { return true; });
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/ttyS1a", "/dev/ttyS1b", "/dev/ttyS1B"}));
}

TEST(SerialDevices, PortTestRefusesFilesLinksAndMissingPaths)
{
    auto dir = std::filesystem::temp_directory_path() / ("kit-serial-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ttyS0") << "not a device";
    std::filesystem::create_symlink("/dev/null", dir / "ttyUSB0");
    EXPECT_FALSE(SerialDeviceDiscovery::answersAsPort((dir / "ttyS0").string()));
    EXPECT_FALSE(SerialDeviceDiscovery::answersAsPort((dir / "ttyUSB0").string())); // link itself
    EXPECT_FALSE(SerialDeviceDiscovery::answersAsPort((dir / "ttyACM0").string()));
    // A character device with no serial port behind it.
    EXPECT_FALSE(SerialDeviceDiscovery::answersAsPort("/dev/null"));
    std::filesystem::remove_all(dir);
}

TEST(SerialDevices, ScanOffersOnlySerialCharacterDevices)
{
    for (const auto &path : SerialDeviceDiscovery::scan()) {
        auto name = std::filesystem::path(path).filename().string();
        EXPECT_TRUE(name.starts_with("ttyS") || name.starts_with("ttyUSB") || name.starts_with("ttyACM"))
            << path;
        EXPECT_TRUE(SerialDeviceDiscovery::answersAsPort(path)) << path;
    }
}
