/*
 * The pinned host-key scenario's fixture and pins: the description the outside driver leaves in a
 * private host-key folder ({port, privateKeyPath, fingerprint}), which the host-key order
 * scenario reads too, the rule that keeps its key in that folder, and the decoy pin, which has
 * the form of a real pin and matches no key.
 */
#pragma once

#include "app/verification/core/fixture_file.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace app::verification {

inline constexpr char pinFixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";
inline constexpr char missingPinFixture[] = "Missing private pin fixture";
inline constexpr char pinKeyNotPrivate[] = "Pin fixture key must stay private";

struct PinFixture {
    std::int64_t port = 0;
    std::string privateKeyPath;
    std::string fingerprint;
    // The fixture file's path without its last component.
    std::string folder;
};

// The key lies below the folder: the folder, "/", then a plain private path (no "." or ".."
// component, no empty one, no control character such as CR, LF or NUL, which would reach the
// saved-sessions file). "R-other/key" is not inside "R".
bool pinKeyIsPrivate(std::string_view key, std::string_view folder);

// The sentences a host-key scenario refuses its fixture with, each thrown as a ProfileError.
struct HostKeyFixtureRefusals {
    std::string_view missing;
    std::string_view keyNotPrivate;
};

// From the file the variable names: `missing` unless the path is a plain private path that
// begins with the host-key prefix; the file's own read and decoding errors unchanged; then
// `keyNotPrivate` unless pinKeyIsPrivate. The host-key order scenario reads its fixture so too.
PinFixture readHostKeyFixture(const HostKeyFixtureRefusals &refusals);

// The same, with the file kept for the members a scenario adds to these three.
struct HostKeyFixtureFile {
    PinFixture fixture;
    FixtureFile file;
};
HostKeyFixtureFile readHostKeyFixtureFile(const HostKeyFixtureRefusals &refusals);
// With "Missing private pin fixture" and "Pin fixture key must stay private".
PinFixture readPinFixture();

// "SHA256:" and the unpadded Base64 of 32 equal bytes: 50 characters, stable.
std::string decoyPin();

} // namespace app::verification
