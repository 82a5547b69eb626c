/*
 * Choosing a serial adapter in a Devices menu (serial_adapter_choice.h).
 */
#include "app/verification/serial/serial_adapter_choice.h"

#include "app/settings/serial_device_picker.h"
#include "app/verification/core/require.h"

#include <QMenu>

namespace app::verification {

void chooseSerialAdapter(std::string_view path, SerialDevicePicker &picker)
{
    require(picker.menu() != nullptr, "Missing serial adapter menu");
    picker.rebuildMenu();
    QAction *item = menuItemTitled(picker.menu(), path);
    // Only a device item carries its path; the empty state and Refresh Devices do not.
    require(item && item->isEnabled() && item->data().isValid(), "Serial adapter could not be chosen");
    item->trigger();
}

QAction *menuItemTitled(const QMenu *menu, std::string_view title)
{
    if (!menu)
        return nullptr;
    const QString wanted = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    for (QAction *item : menu->actions())
        if (item->text() == wanted)
            return item;
    return nullptr;
}

} // namespace app::verification
