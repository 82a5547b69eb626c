/*
 * The serial-binding suite's way of using a Devices menu as a click does, without a menu ever
 * tracking the pointer: the menu rebuilt as it is on opening, then one item's action triggered;
 * and the menu's items read by title.
 */
#pragma once

#include <string_view>

class QAction;
class QMenu;

namespace app {
class SerialDevicePicker;
}

namespace app::verification {

// Rebuilds the picker's menu (a fresh discovery) and triggers the enabled device item titled
// `path`. Throws kit::ProfileError "Missing serial adapter menu" for a picker without a menu and
// "Serial adapter could not be chosen" when no such item is offered.
void chooseSerialAdapter(std::string_view path, SerialDevicePicker &picker);

// The menu's first item titled `title`, or none (also for no menu).
QAction *menuItemTitled(const QMenu *menu, std::string_view title);

} // namespace app::verification
