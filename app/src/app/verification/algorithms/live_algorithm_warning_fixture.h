/*
 * The live algorithm-warning fixture: the login fixture (core/login_fixture.h) of the driver's
 * loopback sshd with the warning it should raise, the helper preferences that raise it and, for
 * the cached-key warning, the one trust line to seed. Everything is judged before anything is
 * written, and the helper storage folder is seeded from it: the preferences as the helper's
 * Default Settings, the trust line as its trust file.
 */
#pragma once

#include "app/verification/core/login_fixture.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app::verification {

inline constexpr char liveAlgorithmFixtureVariable[] = "APP_ALGORITHM_FIXTURE_INFO";

struct LiveAlgorithmFixture {
    LoginFixture login;
    // "warning" is exactly "cached-key": the helper warns of the weak cached host key instead of
    // a weak algorithm, and asks nothing about the key.
    bool cachedKeyCase = false;
    std::string preferences;
    std::optional<std::string> cachedKey;
};

// The preferences a fixture may give the helper: lines ended by a line feed, each "Present=1" or
// an algorithm choice (Cipher, HostKey, KEX, PreferKnownHostKeys or SSH2DES). Any other setting
// would reach every launch that leaves it unset, a proxy command among them.
bool onlyAlgorithmChoices(std::string_view preferences);

// The fixture of the variable, for a run whose helper storage folder is `storage`. ProfileError
// "Missing algorithm warning fixture" without the variable; "Algorithm fixtures and trust must
// use temporary storage" for a storage folder that does not resolve below the temporary root or
// a resolved file outside a private folder of the host-key prefix; "Invalid algorithm fixture
// size" for a file over 16384 bytes or no regular file; kit::DecodingError for a missing or
// mistyped member; "Invalid algorithm fixture destination" for the port, a key outside the
// file's folder or preferences of 2048 UTF-8 bytes or more; "Algorithm fixture preferences may
// set only algorithm choices"; "Invalid disposable cached host key" for a trust line outside
// the cached-key case or that is not one "rsa2@<port>:127.0.0.1 " line, ended by at most one
// line feed.
LiveAlgorithmFixture readLiveAlgorithmFixture(const std::filesystem::path &storage);

// The preferences as the helper's Default Settings (core/helper_default_settings.h) and, when
// given, the trust line as "sshhostkeys" (0600) in `storage`. Throws the writers' errors.
void seedLiveAlgorithmFixture(const std::filesystem::path &storage, const LiveAlgorithmFixture &fixture);

} // namespace app::verification
