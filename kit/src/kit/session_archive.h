/*
 * SessionArchive: the sessions file format. This file holds its version rule, which the
 * saved-sessions store (profile_store.h) uses for its own file too: the lowest format version,
 * from 32 up to 42, that carries every setting the given profiles use.
 */
#pragma once

#include "kit/connection_profile.h"

#include <vector>

namespace kit {

struct SessionArchive {
    // Files of every version in this range are read; written files hold 32 or later.
    static constexpr int oldestReadableVersion = 1;
    static constexpr int newestVersion = 42;
    static constexpr int baseVersion = 32;

    // The reserved id of the Default Settings entry, in this file and in the saved sessions.
    static constexpr Uuid defaultSettingsID{
        Uuid::Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};

    // The highest version whose feature some profile uses, or 32 (also for no profiles).
    static int formatVersion(const std::vector<ConnectionProfile> &profiles);
};

} // namespace kit
