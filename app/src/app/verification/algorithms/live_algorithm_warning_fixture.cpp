/*
 * The live algorithm-warning fixture (live_algorithm_warning_fixture.h): the file is read from
 * its resolved path (readPrivateFixture), so the file judged is the file read.
 */
#include "app/verification/algorithms/live_algorithm_warning_fixture.h"

#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/require.h"

#include "kit/files/private_session_file.h"
#include "kit/text/unicode_text.h"
#include "kit/trust/host_key_trust_store.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <system_error>

namespace app::verification {

namespace {

// 16384 bytes are read, 16385 are refused.
constexpr std::size_t fixtureLimit = 16384;
// 2047 bytes of preferences are taken, 2048 are refused.
constexpr std::size_t preferencesLimit = 2048;

constexpr char missingFixture[] = "Missing algorithm warning fixture";
constexpr char temporaryStorage[] = "Algorithm fixtures and trust must use temporary storage";
constexpr char invalidDestination[] = "Invalid algorithm fixture destination";
constexpr char invalidCachedKey[] = "Invalid disposable cached host key";

constexpr std::array<std::string_view, 5> algorithmKeys{"Cipher", "HostKey", "KEX", "PreferKnownHostKeys",
                                                        "SSH2DES"};

bool isAlgorithmChoice(std::string_view line)
{
    if (line == "Present=1")
        return true;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view key = line.substr(0, equals);
    return std::find(algorithmKeys.begin(), algorithmKeys.end(), key) != algorithmKeys.end();
}

// Resolved as far as it exists, so a link cannot lead it out of the temporary root.
bool isTemporaryStorage(const std::filesystem::path &storage)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(storage, error);
    return !error && isPrivatePath(resolved.native());
}

// One line for the fixture's own port on the loopback address, ended by at most one line feed.
bool isDisposableCachedKey(std::string_view line, int port)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    const std::string start = "rsa2@" + std::to_string(port) + ":127.0.0.1 ";
    return line.starts_with(start) && kit::text::splitAtNewlines(line).size() == 1;
}

} // namespace

bool onlyAlgorithmChoices(std::string_view preferences)
{
    while (!preferences.empty()) {
        const std::size_t end = preferences.find('\n');
        if (!isAlgorithmChoice(preferences.substr(0, end)))
            return false;
        preferences.remove_prefix(end == std::string_view::npos ? preferences.size() : end + 1);
    }
    return true;
}

LiveAlgorithmFixture readLiveAlgorithmFixture(const std::filesystem::path &storage)
{
    if (!std::getenv(liveAlgorithmFixtureVariable))
        throw kit::ProfileError(missingFixture);
    require(isTemporaryStorage(storage), temporaryStorage);
    static const PrivateFixtureRefusals refusals{missingFixture, temporaryStorage,
                                                 "Invalid algorithm fixture size"};
    const PrivateFixture file =
        readPrivateFixture(liveAlgorithmFixtureVariable, kHostKeysFixturePrefix, fixtureLimit, refusals);
    const kit::JsonObject fields = file.file.fields();
    LiveAlgorithmFixture fixture;
    fixture.cachedKeyCase = fields.required<std::string>("warning") == "cached-key";
    fixture.preferences = fields.required<std::string>("preferences");
    fixture.cachedKey = fields.ifPresent<std::string>("cachedKey");
    fixture.login = loginFixtureOf(file, invalidDestination);
    require(fixture.preferences.size() < preferencesLimit, invalidDestination);
    require(onlyAlgorithmChoices(fixture.preferences),
            "Algorithm fixture preferences may set only algorithm choices");
    require(!fixture.cachedKey ||
                (fixture.cachedKeyCase && isDisposableCachedKey(*fixture.cachedKey, fixture.login.port)),
            invalidCachedKey);
    return fixture;
}

void seedLiveAlgorithmFixture(const std::filesystem::path &storage, const LiveAlgorithmFixture &fixture)
{
    writeHelperDefaultSettings(storage, fixture.preferences);
    if (fixture.cachedKey)
        kit::PrivateSessionFile::write(*fixture.cachedKey, storage / kit::HostKeyTrustStore::trustFileName);
}

} // namespace app::verification
