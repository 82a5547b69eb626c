/*
 * The settings gallery: the snapshot run for an absent or unknown APP_SNAPSHOT_SUITE. In each
 * appearance, light then dark, the configuration window on its category pages and with seeded
 * keypad, font, selection, translation, logging and validation states (three of them refused
 * saves), terminal windows showing fixed preview texts, a serial session that ended at once and
 * the settings window: 36 captures per pass. The saved sessions it shows are held in memory
 * only; the saved-sessions file is never written.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// Both passes' captures. Pauses go through `sleep` (default: sleepFor).
Task<> captureSettingsGallery(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app
