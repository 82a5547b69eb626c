/*
 * What the cached host-key import scenario seeds from its fixture, byte for byte: the Windows
 * export of the five cached keys beside an unsupported and an invalid entry and a
 * certification-authority section the import must leave out, and the trust file that already
 * holds the conflicting key, the third cache and an opaque legacy line. The trust file is the
 * helper's: its folder is made private and the file is written 0600.
 */
#pragma once

#include "app/verification/hostkeys/host_key_cache_fixture.h"

#include <filesystem>
#include <string>

namespace app {

class AppModel;

namespace verification {

// The export's text: the host-key section with the five caches in fixture order and the two bad
// entries, an empty line, then the authority section.
std::string hostKeyCacheExport(const HostKeyCacheFixture &fixture);

// The conflict line, the third cache and the legacy line, each ended by a line feed.
std::string seededHostKeyTrust(const HostKeyCacheFixture &fixture);

// The seeded files and their bytes, kept for the later phases.
struct SeededHostKeyCache {
    std::filesystem::path exportFile; // "Host keys.reg" in the data folder
    std::string exportBytes;
    std::filesystem::path trustFile; // the trust file in the helper storage folder
    std::string seededTrust;
};

// Prepares the storage folder, then writes the export and the seeded trust. Throws the
// platform's errors and prepareHelperStorageFolder's.
SeededHostKeyCache seedHostKeyCache(const AppModel &model, const HostKeyCacheFixture &fixture);

} // namespace verification
} // namespace app
