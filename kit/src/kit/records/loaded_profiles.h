/*
 * A load of connections.json in full (ProfileStore, profile_store.h): the sessions kept and a
 * sentence for each one that SessionAdmission (session_admission.h) leaves out, naming it. The
 * file stays as it is until the next save. Defined in profile_store.cpp.
 */
#pragma once

#include "kit/records/profile_store.h"

#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct LoadedProfiles {
    std::vector<ConnectionProfile> profiles; // the kept ones, in file order
    std::vector<std::string> refusals; // one sentence per session left out
};

// ProfileStore::load with the sentences of the sessions it leaves out; throws as it does.
LoadedProfiles loadProfiles(const ProfileStore &store);

// The file's text: not JSON, or a version outside 1-42, is a ProfileError with the file's own
// sentence; a document or profile that does not fit is a DecodingError, and one such profile
// fails the whole load.
LoadedProfiles decodeProfiles(std::string_view text);

} // namespace kit
