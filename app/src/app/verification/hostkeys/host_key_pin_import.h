/*
 * The Windows variant's import check of the pinned host-key scenario: the pinned session, one
 * with an unusable pin and an exported host-key cache in one export, reviewed (two captures),
 * cancelled, imported beside an existing session, reloaded, archived, undone and redone; the
 * source left as written; and an export whose only session is unusable refused with nothing
 * changed. No connection is made and no agent starts.
 */
#pragma once

#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <string>
#include <string_view>

namespace app {

class AppModel;

namespace verification {

inline constexpr std::string_view pinnedSessionsFile = "Pinned sessions.reg";

// Prints its PASS line and answers the imported copy of `profile`, found by the profile's name
// (the export's "Pinned server"). Throws a ProfileError with the failed phase's sentence, or the
// error of the application call that failed.
Task<kit::ConnectionProfile> windowsHostKeyPinImport(AppModel &model, kit::ConnectionProfile profile,
                                                     std::string directory);

} // namespace verification
} // namespace app
