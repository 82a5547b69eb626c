/*
 * Escape pressed into an open popup (a picker's list, a menu) belongs to that popup alone. Qt
 * offers the key to the shortcuts of the window behind a popup too, and a picker's list closes
 * while the key is being offered, so the window's Escape (the configuration window's Cancel) or
 * a sheet's Escape would run as well. Installed once on the application, right after it exists.
 */
#pragma once

namespace app {

void keepEscapeInPopups();

} // namespace app
