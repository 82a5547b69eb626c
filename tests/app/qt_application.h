/*
 * The one QApplication of the app test executable (offscreen unless the environment picks a
 * platform), a wait that keeps the event loop running so timers and notifiers fire, and a round
 * trip through the event queue.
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
// Runs the event loop until everything queued to it before the call (posted events, zero-timers)
// has been delivered: work the code under test scheduled for later has happened now, or never
// will. Fails the test if the queue does not drain.
void drainEventQueue();
// A user's double click: a click, then the second press the platform reports as a double click
// (QTest's double click alone sends no first press).
void doubleClick(QWidget *widget, const QPoint &point);

} // namespace app_test
