/*
 * The X test program's application: one XDisplay (x_display.h) for the whole program, and the
 * QApplication on it through Qt's xcb platform, made before the first test and closed, before
 * the server stops, after the last.
 */
#pragma once

#include "x_display.h"

#include <string>

namespace app_test {

// The program's display, or null when it did not start (then xStartFailure() says why).
const XDisplay *xDisplay();
const std::string &xStartFailure();

} // namespace app_test
