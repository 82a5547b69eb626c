/*
 * The read-only review captures of the Windows single-DES and prefer-known-host-keys policies
 * ("windows-ssh2-des-review", "windows-prefer-known-review"): one export rewritten for the value
 * on, off and absent, each review scrolled to two depths and captured light and dark after every
 * appearance change, then cancelled; nothing may be saved, opened or started.
 */
#pragma once

#include "app/tasks/bounded_wait.h"

#include <array>
#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

// One policy's review: its export, the value it varies, the depths and the capture stem.
struct PolicyReview {
    std::string_view exportName; // in the data folder
    std::string_view valueName;
    std::array<int, 2> offsets; // pixels below the report's top, in order
    std::string_view captureStem; // "<stem>-<case>-<offset>-<appearance>.png"
    std::string_view passSentence;
};

extern const PolicyReview ssh2DESReview;
extern const PolicyReview preferKnownReview;

// The three reviews with their twelve captures and the final state check. Throws a
// ProfileError "Missing policy conversion sheet", "Policy report viewport missing" or
// "Read-only policy review changed state", or the error of the folder, the write or a preview.
Task<> capturePolicyReviews(AppModel &model, std::string directory, const PolicyReview &review,
                            WaitSleep sleep = {});

} // namespace verification
} // namespace app
