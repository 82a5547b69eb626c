/*
 * Choosing a serial adapter as a click does: the menu is rebuilt from a discovery that changed
 * since it last opened, so a device plugged in since then is found and one unplugged is not;
 * neither the empty state nor a picker without a menu counts as a choice.
 */
#include "../../qt_application.h"

#include "app/settings/serial_device_picker.h"
#include "app/verification/serial/serial_adapter_choice.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <QMenu>

#include <memory>

namespace {

using app::verification::chooseSerialAdapter;

class SerialAdapterChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        picker = std::make_unique<app::SerialDevicePicker>(
            [this] { return devices; }, [] { return std::string(); },
            [this](const std::string &path) { chosen.push_back(path); });
    }

    std::string choiceMessage(std::string_view path)
    {
        try {
            chooseSerialAdapter(path, *picker);
        } catch (const kit::ProfileError &error) {
            return error.message();
        }
        return "";
    }

    std::vector<std::string> devices;
    std::vector<std::string> chosen;
    std::unique_ptr<app::SerialDevicePicker> picker; // made once the application exists
};

TEST_F(SerialAdapterChoice, TheMenuIsRebuiltFromTheDiscoveryOfTheMoment)
{
    devices = {"/dev/ttyUSB0"};
    picker->rebuildMenu();
    devices = {"/dev/ttyACM1"}; // plugged in after the menu last opened
    EXPECT_EQ(choiceMessage("/dev/ttyACM1"), "");
    EXPECT_EQ(chosen, std::vector<std::string>{"/dev/ttyACM1"});
    EXPECT_EQ(choiceMessage("/dev/ttyUSB0"), "Serial adapter could not be chosen") << "unplugged since";
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SerialAdapterChoice, NeitherTheEmptyStateNorAMissingMenuIsAChoice)
{
    EXPECT_EQ(choiceMessage("No serial adapters found"), "Serial adapter could not be chosen");
    EXPECT_EQ(choiceMessage("Refresh Devices"), "Serial adapter could not be chosen");
    picker->setMenu(nullptr);
    EXPECT_EQ(choiceMessage("/dev/ttyUSB0"), "Missing serial adapter menu");
    EXPECT_TRUE(chosen.empty());
}

} // namespace
