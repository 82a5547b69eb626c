/*
 * The serial device pull-down: the menu built afresh on every opening, its empty state, the
 * checked current device, what choosing and refreshing call, and the configuration window's
 * picker over the model.
 */
#include "app/settings/serial_device_picker.h"

#include "app/application/app_model.h"

#include "../model/model_environment.h"
#include "../qt_application.h"

#include <gtest/gtest.h>

#include <QMenu>

#include <string>
#include <vector>

namespace {

struct MenuItem {
    std::string text;
    bool enabled;
    bool checked;
    bool separator;
    friend bool operator==(const MenuItem &, const MenuItem &) = default;
};

std::vector<MenuItem> itemsOf(const QMenu *menu)
{
    std::vector<MenuItem> items;
    for (const QAction *action : menu->actions())
        items.push_back(
            {action->text().toStdString(), action->isEnabled(), action->isChecked(), action->isSeparator()});
    return items;
}

QAction *itemTitled(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

struct PickerWorld {
    std::vector<std::string> devices;
    std::string current;
    int discovered = 0;
    std::vector<std::string> chosen;

    app::SerialDevicePicker make()
    {
        return app::SerialDevicePicker([this] { return ++discovered, devices; }, [this] { return current; },
                                       [this](const std::string &p) { chosen.push_back(p); });
    }
};

TEST(SerialDevicePicker, MenuIsRebuiltFromDiscoveryOnEveryOpening)
{
    app_test::ensureApplication();
    PickerWorld world;
    world.devices = {"/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyACM0"};
    world.current = "/dev/ttyS0";
    app::SerialDevicePicker picker = world.make();
    EXPECT_EQ(picker.text(), "Devices");
    EXPECT_EQ(picker.toolTip(), "Choose a serial adapter of this computer or refresh the detected devices.");
    EXPECT_EQ(world.discovered, 0); // nothing is scanned before the menu opens

    emit picker.menu()->aboutToShow();
    EXPECT_EQ(world.discovered, 1);
    const std::vector<MenuItem> listed{{"/dev/ttyUSB1", true, false, false},
                                       {"/dev/ttyS0", true, true, false},
                                       {"/dev/ttyACM0", true, false, false},
                                       {"", true, false, true},
                                       {"Refresh Devices", true, false, false}};
    EXPECT_EQ(itemsOf(picker.menu()), listed);

    // Unplugged: the next opening shows the empty state, and only that.
    world.devices.clear();
    emit picker.menu()->aboutToShow();
    EXPECT_EQ(world.discovered, 2);
    const std::vector<MenuItem> empty{{"No serial adapters found", false, false, false},
                                      {"", true, false, true},
                                      {"Refresh Devices", true, false, false}};
    EXPECT_EQ(itemsOf(picker.menu()), empty);
    EXPECT_EQ(picker.text(), "Devices");
}

TEST(SerialDevicePicker, ChoosingPassesThePathAndRefreshOnlyDiscovers)
{
    app_test::ensureApplication();
    PickerWorld world;
    world.devices = {"/dev/ttyS0", "/dev/ttyUSB0"};
    app::SerialDevicePicker picker = world.make();
    picker.rebuildMenu();

    itemTitled(picker.menu(), QStringLiteral("/dev/ttyUSB0"))->trigger();
    EXPECT_EQ(world.chosen, std::vector<std::string>{"/dev/ttyUSB0"});
    EXPECT_EQ(picker.text(), "Devices"); // the title never becomes the choice

    itemTitled(picker.menu(), QStringLiteral("Refresh Devices"))->trigger();
    EXPECT_EQ(world.discovered, 2);
    EXPECT_EQ(world.chosen.size(), 1u);
}

TEST(SessionSerialDevicePicker, UsesTheModelsScanAndTheDraftsLine)
{
    app_test::ensureApplication();
    app_test::ModelEnvironment environment;
    std::vector<std::string> devices{"/dev/ttyS0", "/dev/ttyUSB0"};
    int scans = 0;
    app::AppModelServices services;
    services.discoverSerialDevices = [&] { return ++scans, devices; };
    auto model = environment.makeModel(services);
    model->updateDraft([](kit::ConnectionProfile &d) {
        d.selectProtocol(kit::ConnectionKind::serial);
        d.host = "/dev/ttyUSB0";
    });

    app::SessionSerialDevicePicker picker(model->configuration());
    EXPECT_EQ(picker.accessibleName(), "Choose serial device");
    const int before = scans;
    emit picker.menu()->aboutToShow();
    EXPECT_EQ(scans, before + 1);
    EXPECT_EQ(model->serialDevices(), devices);
    EXPECT_TRUE(itemTitled(picker.menu(), QStringLiteral("/dev/ttyUSB0"))->isChecked());
    EXPECT_FALSE(itemTitled(picker.menu(), QStringLiteral("/dev/ttyS0"))->isChecked());

    itemTitled(picker.menu(), QStringLiteral("/dev/ttyS0"))->trigger();
    EXPECT_EQ(model->draft().host, "/dev/ttyS0");

    devices.push_back("/dev/ttyACM0");
    itemTitled(picker.menu(), QStringLiteral("Refresh Devices"))->trigger();
    EXPECT_EQ(scans, before + 2);
    EXPECT_EQ(model->serialDevices(), devices);
    EXPECT_EQ(model->draft().host, "/dev/ttyS0");
}

} // namespace
