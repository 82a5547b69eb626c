/*
 * The one QApplication of the app test executable (offscreen unless the environment picks a
 * platform), and a wait that keeps the event loop running so timers and notifiers fire.
 */
#pragma once

#include <chrono>
#include <functional>

namespace app_test {

void ensureApplication();
// Runs the event loop until done() or the timeout; answers done().
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);

} // namespace app_test
