/*
 * The read-only review capture of a Windows session's rekey limits ("windows-rekey-review"): the
 * export "Rekey review.reg" (time limit 0, data limit "16K") reviewed, its report scrolled 70
 * pixels down and captured light and dark, then cancelled; nothing may be saved, opened or
 * started.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <string>

namespace app {

class AppModel;

namespace verification {

// The review, its two captures, the state check and Cancel. Throws a ProfileError "Rekey report
// scroll viewport missing" or "Review-only capture changed saved data or started processes", or
// the error of the folder, the write or the preview.
Task<> captureRekeyReview(AppModel &model, std::string directory, WaitSleep sleep = {});

} // namespace verification
} // namespace app
