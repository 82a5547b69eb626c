/*
 * The serial device pull-down and the configuration window's picker over the model.
 */
#include "app/settings/serial_device_picker.h"

#include "app/model/configuration_state.h"

#include <QMenu>

namespace app {

SerialDevicePicker::SerialDevicePicker(Discover discover, CurrentPath currentPath, Choose choose,
                                       QWidget *parent)
    : QToolButton(parent), discover_(std::move(discover)), currentPath_(std::move(currentPath)),
      choose_(std::move(choose))
{
    setText(QStringLiteral("Devices"));
    setToolTip(QStringLiteral("Choose a serial adapter of this computer or refresh the detected devices."));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(this);
    setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &SerialDevicePicker::rebuildMenu);
}

void SerialDevicePicker::rebuildMenu()
{
    QMenu *items = menu();
    items->clear();
    const std::vector<std::string> devices = discover_();
    if (devices.empty())
        items->addAction(QStringLiteral("No serial adapters found"))->setEnabled(false);
    const std::string current = currentPath_();
    for (const std::string &path : devices) {
        QAction *item = items->addAction(QString::fromStdString(path));
        item->setData(QString::fromStdString(path));
        item->setCheckable(true);
        item->setChecked(path == current);
        connect(item, &QAction::triggered, this, [this, item] { selectDevice(item); });
    }
    items->addSeparator();
    connect(items->addAction(QStringLiteral("Refresh Devices")), &QAction::triggered, this,
            [this] { discover_(); });
}

void SerialDevicePicker::selectDevice(const QAction *item) { choose_(item->data().toString().toStdString()); }

SessionSerialDevicePicker::SessionSerialDevicePicker(ConfigurationState &state, QWidget *parent)
    : SerialDevicePicker([&state] { return state.refreshSerialDevices(); },
                         [&state] { return state.draft().host; },
                         [&state](const std::string &path) { state.chooseSerialDevice(path); }, parent)
{
    setAccessibleName(QStringLiteral("Choose serial device"));
}

} // namespace app
