/*
 * The login fixture (login_fixture.h).
 */
#include "app/verification/core/login_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"

#include <cstdint>
#include <system_error>

namespace app::verification {

namespace {

// 4095 bytes are read, 4096 are refused.
constexpr std::size_t fixtureLimit = 4095;

// The key file lies in the folder once every link is followed; a missing key does not. The path
// reaches the helper as one argument, never through a shell, yet a control character in it is
// no key a driver writes.
bool keyLiesIn(const std::string &key, const std::filesystem::path &folder)
{
    if (privatePathVerdict(key) == PathVerdict::controlCharacter)
        return false;
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(key, error);
    return !error && resolved.parent_path() == folder;
}

} // namespace

LoginFixture readLoginFixture(const char *variable, const LoginFixtureRefusals &refusals)
{
    return loginFixtureOf(readPrivateFixture(variable, kHostKeysFixturePrefix, fixtureLimit, refusals.file),
                          refusals.destination);
}

LoginFixture loginFixtureOf(const PrivateFixture &fixture, const std::string &destination)
{
    LoginFixture login = loginMembersOf(fixture, destination);
    require(keyLiesIn(login.privateKeyPath, login.folder), destination);
    return login;
}

LoginFixture loginMembersOf(const PrivateFixture &fixture, const std::string &portRefusal)
{
    const kit::JsonObject fields = fixture.file.fields();
    const auto port = fields.required<std::int64_t>("port");
    LoginFixture login;
    login.privateKeyPath = fields.required<std::string>("privateKeyPath");
    login.fingerprint = fields.required<std::string>("fingerprint");
    login.folder = fixture.folder;
    require(port >= 1 && port <= 65535, portRefusal);
    login.port = static_cast<int>(port);
    return login;
}

} // namespace app::verification
