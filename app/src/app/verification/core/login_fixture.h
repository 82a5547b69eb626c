/*
 * The login fixture that an outside driver leaves for a live SSH scenario in a private folder of
 * the host-key prefix: the loopback server's port, the key file the account "test" logs in with
 * and a text of the server's host-key fingerprint, read and judged before any connection is made.
 * Each scenario gives its own variable and sentences.
 */
#pragma once

#include "app/verification/core/fixture_file.h"

#include <filesystem>
#include <string>

namespace app::verification {

struct LoginFixture {
    int port = 0;
    // As written in the file; the profile takes it so.
    std::string privateKeyPath;
    std::string fingerprint;
    // The resolved folder the file lies in.
    std::filesystem::path folder;
};

struct LoginFixtureRefusals {
    PrivateFixtureRefusals file;
    // A port outside 1 to 65535, or a key that does not resolve into the fixture's own folder.
    std::string destination;
};

// From the file the variable names (readPrivateFixture, at most 4095 bytes): the file's
// refusals, then as loginFixtureOf. Other read errors pass unchanged.
LoginFixture readLoginFixture(const char *variable, const LoginFixtureRefusals &refusals);

// The login members of a fixture already read, for a scenario whose file is larger or holds more:
// kit::DecodingError for a missing member or another type, then ProfileError(destination) for a
// port outside 1 to 65535 or a key path with a control character, that does not resolve, or
// whose resolved folder is not the fixture's.
LoginFixture loginFixtureOf(const PrivateFixture &fixture, const std::string &destination);

// The same members for a scenario that judges the key its own way: the port's range judged as
// above with ProfileError(portRefusal), the key left as written.
LoginFixture loginMembersOf(const PrivateFixture &fixture, const std::string &portRefusal);

} // namespace app::verification
