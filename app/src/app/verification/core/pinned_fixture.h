/*
 * The fixture description that the outside driver leaves in a private host-key folder for the
 * scenarios that connect with a pinned host key ({port, privateKeyPath, fingerprint}), and the
 * rule that keeps its key in that folder. Each scenario refuses it with its own sentences.
 */
#pragma once

#include "app/verification/core/fixture_file.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace app::verification {

inline constexpr char pinFixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";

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

// The sentences a scenario refuses its fixture with, each thrown as a ProfileError.
struct HostKeyFixtureRefusals {
    std::string_view missing;
    std::string_view keyNotPrivate;
};

// From the file the variable names: `missing` unless the path is a plain private path that
// begins with the host-key prefix; the file's own read and decoding errors unchanged; then
// `keyNotPrivate` unless pinKeyIsPrivate.
PinFixture readHostKeyFixture(const HostKeyFixtureRefusals &refusals);

// The same, with the file kept for the members a scenario adds to these three.
struct HostKeyFixtureFile {
    PinFixture fixture;
    FixtureFile file;
};
HostKeyFixtureFile readHostKeyFixtureFile(const HostKeyFixtureRefusals &refusals);

} // namespace app::verification
