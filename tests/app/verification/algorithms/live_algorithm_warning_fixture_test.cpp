/*
 * What the live algorithm-warning checks take from their fixture, without a server: the file's
 * size and where it and the helper storage really lie, the port, the key's folder, the size and
 * the settings of the preferences and the one trust line of the cached-key case, each refused
 * with its sentence; then what a fixture seeds into the storage folder, byte for byte and private.
 */
#include "app/verification/algorithms/live_algorithm_warning_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/json_coding.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using app::verification::liveAlgorithmFixtureVariable;
using app::verification::readLiveAlgorithmFixture;

constexpr char temporary[] = "Algorithm fixtures and trust must use temporary storage";
constexpr char size[] = "Invalid algorithm fixture size";
constexpr char destination[] = "Invalid algorithm fixture destination";
constexpr char notAlgorithms[] = "Algorithm fixture preferences may set only algorithm choices";
constexpr char cachedKey[] = "Invalid disposable cached host key";
constexpr char weakCipher[] = "Present=1\nCipher=WARN,aes,chacha20,aesgcm,3des,des,blowfish,arcfour\n";

std::string cacheLine(int port) { return "rsa2@" + std::to_string(port) + ":127.0.0.1 0x10001,0xc0ffee"; }

// Preferences of `bytes` UTF-8 bytes, mostly two-byte characters.
std::string preferencesOf(std::size_t bytes)
{
    std::string text = "Present=1\nCipher=";
    if ((bytes - text.size()) % 2)
        text += 'a';
    while (text.size() < bytes)
        text += "\xc3\xa9";
    return text;
}

std::string modeOf(const fs::path &path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return "absent";
    std::ostringstream octal;
    octal << std::oct << (status.st_mode & 07777);
    return octal.str();
}

std::string contentOf(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class LiveAlgorithmFixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const fs::path &key : {folder / "user", sibling / "user"})
            std::ofstream(key) << "key";
    }
    void TearDown() override { ::unsetenv(liveAlgorithmFixtureVariable); }

    // The weak-algorithm description with these members over it (a null one left out), padded
    // with blanks to `bytes` when given, written in `where` (the fixture folder when empty) and
    // named by the variable through `named` (the file itself when empty).
    void describe(const kit::Json &members, std::size_t bytes = 0, const fs::path &where = {},
                  const fs::path &named = {})
    {
        kit::Json document = {{"port", 2222},
                              {"privateKeyPath", (folder / "user").string()},
                              {"fingerprint", "SHA256:abc"},
                              {"warning", "algorithm"},
                              {"preferences", weakCipher}};
        for (const auto &[key, value] : members.items())
            if (value.is_null())
                document.erase(key);
            else
                document[key] = value;
        std::string text = document.dump();
        if (bytes > text.size())
            text.append(bytes - text.size(), ' ');
        const fs::path file = (where.empty() ? folder.path() : where) / "fixture.json";
        std::ofstream(file) << text;
        ::setenv(liveAlgorithmFixtureVariable, (named.empty() ? file : named).c_str(), 1);
    }

    // "<port> <case> <preferences bytes> <trust line>", or the sentence of what was thrown.
    std::string outcome(const fs::path &storageFolder = {}) const
    {
        try {
            const auto fixture =
                readLiveAlgorithmFixture(storageFolder.empty() ? storage.path() : storageFolder);
            return std::to_string(fixture.login.port) + (fixture.cachedKeyCase ? " cached " : " weak ") +
                   std::to_string(fixture.preferences.size()) + " " + fixture.cachedKey.value_or("none");
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{app::verification::kHostKeysFixturePrefix};
    kit_test::TemporaryFolder sibling{app::verification::kHostKeysFixturePrefix};
    kit_test::TemporaryFolder storage{"/tmp/kestrune-storage-"};
};

TEST_F(LiveAlgorithmFixtureTest, TheMembersAreJudgedWithTheirSentences)
{
    const std::string line = cacheLine(2222);
    const std::string weak = std::to_string(sizeof weakCipher - 1);
    const struct {
        const char *name;
        kit::Json members;
        std::string expected;
    } cases[] = {
        {"the weak-algorithm case", kit::Json::object(), "2222 weak " + weak + " none"},
        {"the cached-key case with its line and a line feed",
         {{"warning", "cached-key"}, {"cachedKey", line + "\n"}},
         "2222 cached " + weak + " " + line + "\n"},
        {"the cached-key case without a line", {{"warning", "cached-key"}}, "2222 cached " + weak + " none"},
        {"port 65535", {{"port", 65535}}, "65535 weak " + weak + " none"},
        {"port 0", {{"port", 0}}, destination},
        {"port 65536", {{"port", 65536}}, destination},
        {"a key in a sibling folder", {{"privateKeyPath", (sibling / "user").string()}}, destination},
        {"preferences of 2047 bytes", {{"preferences", preferencesOf(2047)}}, "2222 weak 2047 none"},
        {"preferences of 2048 bytes in fewer characters",
         {{"preferences", preferencesOf(2048)}},
         destination},
        {"a stored proxy", {{"preferences", "Present=1\nProxyMethod=5\n"}}, notAlgorithms},
        {"a key that only begins like a choice",
         {{"preferences", "Present=1\nCipherX=aes\n"}},
         notAlgorithms},
        {"a line without a value", {{"preferences", "Present=1\nKEX\n"}}, notAlgorithms},
        {"an empty line", {{"preferences", "Present=1\n\nKEX=WARN\n"}}, notAlgorithms},
        {"every algorithm choice",
         {{"preferences", "Present=1\nCipher=aes\nHostKey=rsa\nKEX=ecdh\nPreferKnownHostKeys=1\nSSH2DES=0"}},
         "2222 weak 73 none"},
        {"a trust line in the weak-algorithm case", {{"cachedKey", line + "\n"}}, cachedKey},
        {"a trust line ended by CR LF", {{"warning", "cached-key"}, {"cachedKey", line + "\r\n"}}, cachedKey},
        {"two trust lines", {{"warning", "cached-key"}, {"cachedKey", line + "\n" + line + "\n"}}, cachedKey},
        {"a trust line ended by two line feeds",
         {{"warning", "cached-key"}, {"cachedKey", line + "\n\n"}},
         cachedKey},
        {"a trust line for another port",
         {{"warning", "cached-key"}, {"cachedKey", cacheLine(2223)}},
         cachedKey},
    };
    for (const auto &c : cases) {
        describe(c.members);
        EXPECT_EQ(outcome(), c.expected) << c.name;
    }
    for (const char *member : {"warning", "preferences", "port"}) {
        describe({{member, nullptr}});
        EXPECT_NE(outcome().find(member), std::string::npos) << "without " << member;
    }
}

TEST_F(LiveAlgorithmFixtureTest, TheFileAndTheStorageAreJudgedByWhereTheyReallyLie)
{
    kit_test::TemporaryFolder links{"/tmp/kestrune-links-"};
    kit_test::TemporaryFolder varTmp{"/var/tmp/tidewell-hostkeys-"};
    fs::create_symlink(folder / "fixture.json", links / "into.json");
    fs::create_symlink(varTmp.path(), links / "storage");
    const std::string accepted = "2222 weak " + std::to_string(sizeof weakCipher - 1) + " none";

    describe({}, 16384);
    EXPECT_EQ(outcome(), accepted) << "16384 bytes";
    describe({}, 16385);
    EXPECT_EQ(outcome(), size) << "16385 bytes";
    describe({}, 0, {}, links / "into.json");
    EXPECT_EQ(outcome(), accepted) << "the file reached through a link";
    describe({}, 0, varTmp.path());
    EXPECT_EQ(outcome(), temporary) << "a file outside the temporary root";
    describe({});
    EXPECT_EQ(outcome(varTmp.path()), temporary) << "storage outside the temporary root";
    EXPECT_EQ(outcome(links / "storage" / "helper"), temporary) << "storage linked out of it";
    EXPECT_EQ(outcome(storage / "not-yet"), accepted) << "storage still to be made";
    ::unsetenv(liveAlgorithmFixtureVariable);
    EXPECT_EQ(outcome(), "Missing algorithm warning fixture");
}

TEST_F(LiveAlgorithmFixtureTest, SeedingWritesThePreferencesAndOnlyAGivenTrustLinePrivately)
{
    const fs::path helper = storage / "helper";
    const fs::path settings = helper / "sessions" / "Default%20Settings";
    const fs::path trust = helper / "sshhostkeys";
    const std::string line = cacheLine(2222) + "\n";

    describe({});
    app::verification::seedLiveAlgorithmFixture(helper, readLiveAlgorithmFixture(helper));
    EXPECT_EQ(contentOf(settings), weakCipher);
    EXPECT_EQ(modeOf(settings), "600");
    EXPECT_EQ(modeOf(settings.parent_path()), "700");
    EXPECT_EQ(modeOf(trust), "absent");

    describe({{"warning", "cached-key"}, {"cachedKey", line}});
    app::verification::seedLiveAlgorithmFixture(helper, readLiveAlgorithmFixture(helper));
    EXPECT_EQ(contentOf(trust), line);
    EXPECT_EQ(modeOf(trust), "600");
}

} // namespace
