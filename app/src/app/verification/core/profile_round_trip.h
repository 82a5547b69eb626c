/*
 * What the connected scenarios check of a saved profile around their sessions: that it comes
 * back whole from Save and Load, a second model's reload and a one-profile sessions archive, and
 * that their helpers stored no host-key trust.
 */
#pragma once

#include "kit/records/connection_profile.h"

namespace app {
class AppModel;
}

namespace app::verification {

// A new SSH draft with nothing typed: what a Load that does nothing leaves, equal to no saved
// profile since its id is new.
kit::ConnectionProfile blankDraft();

// Saves `profile` (which selects it), then false as soon as Load over a blank draft, a fresh
// model's saved sessions or a one-profile archive gives back another profile. Store and archive
// errors pass unchanged.
bool survivesPersistence(AppModel &model, const kit::ConnectionProfile &profile);

// No host-key trust file in the helper storage folder.
bool sshTrustUntouched(const AppModel &model);

} // namespace app::verification
