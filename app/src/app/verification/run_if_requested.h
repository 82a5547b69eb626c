/*
 * The self-verification mode's entry from the configuration window: ContentView calls
 * runIfRequested each time its content comes on screen. In normal use it returns at once.
 */
#pragma once

namespace app {

class AppModel;

namespace verification {

// Starts the one verification run when it was requested and none has started yet.
void runIfRequested(AppModel &model);

} // namespace verification
} // namespace app
