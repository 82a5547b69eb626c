/*
 * The serial device pull-down: SerialDevicePicker, a "Devices" button whose menu is rebuilt from
 * its discovery each time it opens, and SessionSerialDevicePicker, the configuration window's
 * picker over the configuration state's device scan and the draft's line
 * (model/configuration_state.h). Neither keeps a copy of the devices.
 */
#pragma once

#include <QAction>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace app {

class ConfigurationState;

class SerialDevicePicker : public QToolButton {
    Q_OBJECT

public:
    using Discover = std::function<std::vector<std::string>()>;
    using CurrentPath = std::function<std::string()>;
    using Choose = std::function<void(const std::string &path)>;

    // The creator sets the accessible name.
    SerialDevicePicker(Discover discover, CurrentPath currentPath, Choose choose, QWidget *parent = nullptr);

    // What the menu does as it opens: drops the old items, calls discover and lists one
    // checkable item per path (the current one checked), or a disabled "No serial adapters
    // found"; then a separator and "Refresh Devices", which calls discover again.
    void rebuildMenu();
    // A device item's action: hands its path to choose.
    void selectDevice(const QAction *item);

private:
    Discover discover_;
    CurrentPath currentPath_;
    Choose choose_;
};

class SessionSerialDevicePicker : public SerialDevicePicker {
    Q_OBJECT

public:
    explicit SessionSerialDevicePicker(ConfigurationState &state, QWidget *parent = nullptr);
};

} // namespace app
