/*
 * The import phase of the cached host-key import's full run, after the first review: the import
 * refused without the sheet's approval, Cancel changing nothing, a review made stale by a newer
 * trust decision refused with that decision kept, the approved import appending only the new
 * keys, Undo and Redo through the configuration window's registry with Undo refusing to erase a
 * later decision, and a second review of the export offering nothing new. Its captures are the
 * "stale", "approved" and "no-new" sheets; it ends with its PASS line and no sheet open.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/verification/hostkeys/host_key_cache_import.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// Runs the phase and answers the trust file as the approved import left it. Throws ProfileError
// with the sentence of the first step that does not hold; the model's and the files' errors
// unchanged.
Task<std::string> reviewHostKeyCacheImport(AppModel &model, const HostKeyCacheScenario &state,
                                           WaitSleep sleep);

} // namespace verification
} // namespace app
