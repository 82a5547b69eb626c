/*
 * What the connected scenarios check of a saved profile around their sessions: that it comes
 * back whole from Save and Load, a second model's reload and a one-profile sessions archive, and
 * that their helpers stored no host-key trust.
 */
#pragma once

#include "kit/records/connection_profile.h"

#include <vector>

namespace app {
class AppModel;
}

namespace app::verification {

// A new SSH draft with nothing typed: what a Load that does nothing leaves, equal to no saved
// profile since its id is new.
kit::ConnectionProfile blankDraft();

// Saves `profile` (which selects it); whether Load over a blank draft gives it back whole, and so
// does a fresh model's list of saved sessions. Store errors pass unchanged.
bool survivesSaveLoadReload(AppModel &model, const kit::ConnectionProfile &profile);
// Whether a one-profile archive encoded and decoded gives the profile back whole; its errors pass.
bool survivesArchive(const kit::ConnectionProfile &profile);
// The same for an archive of these profiles, which come back in their order.
bool survivesArchive(const std::vector<kit::ConnectionProfile> &profiles);
// Both of the above.
bool survivesPersistence(AppModel &model, const kit::ConnectionProfile &profile);

// No host-key trust file in the helper storage folder.
bool sshTrustUntouched(const AppModel &model);

} // namespace app::verification
