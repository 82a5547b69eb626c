/*
 * The one QApplication of the app test executable (offscreen unless the environment picks a
 * platform), and a wait that keeps the event loop running so timers and notifiers fire.
 */
#pragma once

#include <chrono>
#include <functional>

class QPoint;
class QWidget;

namespace app_test {

void ensureApplication();
// Runs the event loop until done() or the timeout; answers done().
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);
// A user's double click: a click, then the second press the platform reports as a double click
// (QTest's double click alone sends no first press).
void doubleClick(QWidget *widget, const QPoint &point);

} // namespace app_test
