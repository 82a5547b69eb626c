/*
 * The cached host-key import fixture: the description an outside driver leaves in a private
 * folder under the temporary root (the loopback server, five cached host keys as trust-file lines
 * with their fingerprints, and a line that collides with one of them), read and judged before
 * anything is written. The cache lines become registry values and trust-file lines unescaped, so
 * a value that could break out of either is refused here.
 */
#pragma once

#include "app/verification/core/registry_export.h"

#include "kit/base/json_coding.h"

#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

inline constexpr char hostKeyCacheFixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";
inline constexpr char invalidCacheFixture[] = "Invalid cache fixture";

struct HostKeyCacheFixture {
    int port = 0;
    std::string privateKeyPath;
    std::string fingerprint;
    std::vector<std::string> caches; // "<name> <data>", exactly five
    std::vector<std::string> fingerprints; // the five keys' fingerprints, in cache order
    std::string conflict; // a cache line for one cache's identity with another key
};

// One cache line as a registry value: the name before its first space, the data after it.
// Throws ProfileError invalidCacheFixture for a line without a space, or with a CR, LF, NUL,
// double quote or backslash anywhere.
RegistryValue cacheEntry(std::string_view line);

// The members of a description, judged in this order: kit::DecodingError for a missing member or
// another type, ProfileError "Invalid trust fixture" for a port outside 1 to 65535, "Invalid
// trust fixture count" unless there are five caches and five
// fingerprints, invalidCacheFixture for a cache or the conflict line that cacheEntry refuses.
HostKeyCacheFixture decodeHostKeyCacheFixture(const kit::JsonObject &fields);

// From the file the variable names: ProfileError "Missing trust fixture" without the variable or
// for a resolved file outside a private folder of the host-key prefix, "Invalid trust fixture"
// for one that is no regular file or of 64 KiB or more; then decodeHostKeyCacheFixture.
HostKeyCacheFixture readHostKeyCacheFixture();

} // namespace app::verification
