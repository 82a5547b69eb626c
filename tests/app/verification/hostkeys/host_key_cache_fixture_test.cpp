/*
 * The cached host-key import fixture and what is seeded from it, without a server: the cache
 * line split into a registry value, the refusals of a line that would break out of the export or
 * the trust file and of wrong counts, the file judged by where it lies, and the export text and
 * seeded trust bytes of a small fixed fixture.
 */
#include "app/verification/hostkeys/host_key_cache_fixture.h"
#include "app/verification/hostkeys/host_key_cache_seed.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using app::verification::HostKeyCacheFixture;

kit::Json validMembers()
{
    return {{"port", 2222},
            {"privateKeyPath", "/tmp/key"},
            {"fingerprint", "SHA256:f0"},
            {"caches", {"a@22:one 0x1", "b@22:two 0x2", "c@22:three 0x3", "d@22:four 0x4", "e@22:five 0x5"}},
            {"fingerprints", {"SHA256:f0", "SHA256:f1", "SHA256:f2", "SHA256:f3", "SHA256:f4"}},
            {"conflict", "d@22:four 0x9"}};
}

// The sentence of what decoding these members threw, or "decoded".
std::string decodeOutcome(const kit::Json &members)
{
    try {
        app::verification::decodeHostKeyCacheFixture(kit::JsonObject(members, {}));
        return "decoded";
    } catch (const std::exception &error) {
        return error.what();
    }
}

TEST(HostKeyCacheFixtureTest, ACacheLineSplitsAtItsFirstSpaceAndLaterSpacesStayInTheData)
{
    const auto value = app::verification::cacheEntry("ssh-ed25519@22:host.example 0x1 0x2  tail ");
    EXPECT_EQ(value.name, "ssh-ed25519@22:host.example");
    EXPECT_EQ(std::get<std::string>(value.data), "0x1 0x2  tail ");
    EXPECT_EQ(std::get<std::string>(app::verification::cacheEntry("name ").data), "");
}

TEST(HostKeyCacheFixtureTest, LinesThatCouldBreakOutAndWrongCountsAreRefused)
{
    constexpr char invalid[] = "Invalid cache fixture";
    constexpr char count[] = "Invalid trust fixture count";
    const struct {
        std::string line;
        const char *why;
    } unwritable[] = {
        {"a@22:one0x1", "no space"},
        {"a@22:one 0x1\r", "a CR"},
        {"a@22:one 0x1\n\"injected\"=\"x\"", "an LF"},
        {"a@22:one 0x1\0tail"s, "a NUL"},
        {"a@22:one 0x1\"", "a double quote"},
        {"a@22:one 0x1\\", "a backslash"},
    };
    for (const auto &c : unwritable) {
        kit::Json inCache = validMembers();
        inCache["caches"][3] = c.line;
        EXPECT_EQ(decodeOutcome(inCache), invalid) << "a cache with " << c.why;
        kit::Json inConflict = validMembers();
        inConflict["conflict"] = c.line;
        EXPECT_EQ(decodeOutcome(inConflict), invalid) << "a conflict with " << c.why;
    }
    kit::Json fourCaches = validMembers();
    fourCaches["caches"].erase(4);
    kit::Json sixFingerprints = validMembers();
    sixFingerprints["fingerprints"].push_back("SHA256:f5");
    kit::Json badCountAndLine = fourCaches;
    badCountAndLine["conflict"] = "no-space";
    kit::Json portZero = validMembers();
    portZero["port"] = 0;
    kit::Json noConflict = validMembers();
    noConflict.erase("conflict");
    EXPECT_EQ(decodeOutcome(validMembers()), "decoded");
    EXPECT_EQ(decodeOutcome(fourCaches), count);
    EXPECT_EQ(decodeOutcome(sixFingerprints), count);
    EXPECT_EQ(decodeOutcome(badCountAndLine), count) << "the count is judged first";
    EXPECT_EQ(decodeOutcome(portZero), "Invalid trust fixture");
    EXPECT_NE(decodeOutcome(noConflict).find("conflict"), std::string::npos);
}

TEST(HostKeyCacheFixtureTest, TheFileMustLieInAPrivateHostKeyFolder)
{
    kit_test::TemporaryFolder inside{app::verification::kHostKeysFixturePrefix};
    kit_test::TemporaryFolder outside{"/tmp/kestrune-elsewhere-"};
    const auto outcome = [](const fs::path &folder) {
        const fs::path file = folder / "fixture.json";
        std::ofstream(file) << validMembers().dump();
        ::setenv(app::verification::hostKeyCacheFixtureVariable, file.c_str(), 1);
        try {
            return std::to_string(app::verification::readHostKeyCacheFixture().port);
        } catch (const std::exception &error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(outcome(inside.path()), "2222");
    EXPECT_EQ(outcome(outside.path()), "Missing trust fixture");
    ::unsetenv(app::verification::hostKeyCacheFixtureVariable);
    EXPECT_EQ(outcome(fs::path()), "Missing trust fixture") << "without the variable";
}

TEST(HostKeyCacheFixtureTest, TheExportAndTheSeededTrustHoldExactlyTheirBytes)
{
    const kit::Json members = validMembers();
    const HostKeyCacheFixture fixture =
        app::verification::decodeHostKeyCacheFixture(kit::JsonObject(members, {}));
    EXPECT_EQ(app::verification::hostKeyCacheExport(fixture),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys]\n"
              "\"a@22:one\"=\"0x1\"\n"
              "\"b@22:two\"=\"0x2\"\n"
              "\"c@22:three\"=\"0x3\"\n"
              "\"d@22:four\"=\"0x4\"\n"
              "\"e@22:five\"=\"0x5\"\n"
              "\"rsa@22:unsupported\"=\"PRIVATE_BAD_VALUE\"\n"
              "\"ssh-ed25519@22:invalid\"=\"0x0,0x1\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostCAs]\n"
              "\"CA\"=\"PRIVATE_CA_VALUE\"\n");
    EXPECT_EQ(app::verification::seededHostKeyTrust(fixture),
              "d@22:four 0x9\nc@22:three 0x3\nlegacy@22:untouched opaque\n");
}

} // namespace
