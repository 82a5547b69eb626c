/*
 * Activation as a pure decision over the environment and the arguments, the private-path rule
 * and the data folder the gate inspects.
 */
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/private_path.h"
#include "app/verification/core/run_if_requested.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using app::Appearance;
using app::verification::Activation;
using app::verification::decideActivation;
using app::verification::Environment;
using app::verification::isRefused;
using app::verification::PathVerdict;
using app::verification::privatePathVerdict;

const std::vector<std::string> selftest{"kestrune", "--selftest"};
const std::vector<std::string> plain{"kestrune"};
const std::string store = "/tmp/kestrune-activation-test/data/connections.json";

// A folder of our own under /tmp itself, whatever TMPDIR says: the rule names /tmp.
class TmpFolder {
public:
    TmpFolder()
    {
        std::string pattern = "/tmp/kestrune-activation-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TmpFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(Activation, RequestAndRefusalFollowTheArgumentsAndTheStore)
{
    const struct {
        const char *name;
        Environment environment;
        std::vector<std::string> arguments;
        bool requested;
        bool refused;
    } cases[] = {
        {"no request, any store", {{"APP_STORE", "relative"}}, plain, false, false},
        {"--selftest only as a whole argument",
         {{"APP_STORE", store}},
         {"kestrune", "--selftest=1", "-selftest"},
         false,
         false},
        {"APP_SNAPSHOT present and empty", {{"APP_STORE", store}, {"APP_SNAPSHOT", ""}}, plain, true, false},
        {"store in a folder under /tmp", {{"APP_STORE", store}}, selftest, true, false},
        {"store absent", {}, selftest, true, true},
        {"store empty", {{"APP_STORE", ""}}, selftest, true, true},
        {"store relative", {{"APP_STORE", "tmp/x/connections.json"}}, selftest, true, true},
        {"store /tmp with no slash", {{"APP_STORE", "/tmp"}}, selftest, true, true},
        {"store /tmp/", {{"APP_STORE", "/tmp/"}}, selftest, true, true},
        {"store /var/tmp", {{"APP_STORE", "/var/tmp/x"}}, selftest, true, true},
        // /private/tmp is /tmp on this system: the macOS spelling names a folder that is not there.
        {"store /private/tmp", {{"APP_STORE", "/private/tmp/x/connections.json"}}, selftest, true, true},
        {"store climbing out of /tmp",
         {{"APP_STORE", "/tmp/../home/u/x/connections.json"}},
         selftest,
         true,
         true},
        {"store with a . component", {{"APP_STORE", "/tmp/./x/connections.json"}}, selftest, true, true},
        {"store refused for a snapshot too",
         {{"APP_SNAPSHOT", "/tmp/s"}, {"APP_STORE", "/var/tmp/x"}},
         plain,
         true,
         true},
    };
    for (const auto &c : cases) {
        const Activation activation = decideActivation(c.environment, c.arguments);
        EXPECT_EQ(activation.requested, c.requested) << c.name;
        if (c.requested) {
            EXPECT_EQ(activation.refused, c.refused) << c.name;
        }
    }
}

TEST(Activation, AppearanceNeedsAStoreAndAnExactName)
{
    const struct {
        const char *name;
        Environment environment;
        std::optional<Appearance> appearance;
    } cases[] = {
        {"dark with a store", {{"APP_STORE", "anything"}, {"APP_APPEARANCE", "dark"}}, Appearance::dark},
        {"light with a store", {{"APP_STORE", ""}, {"APP_APPEARANCE", "light"}}, Appearance::light},
        {"dark without a store", {{"APP_APPEARANCE", "dark"}}, std::nullopt},
        {"Dark with a store", {{"APP_STORE", store}, {"APP_APPEARANCE", "Dark"}}, std::nullopt},
        {"Dark without a store", {{"APP_APPEARANCE", "Dark"}}, std::nullopt},
        {"auto with a store", {{"APP_STORE", store}, {"APP_APPEARANCE", "auto"}}, std::nullopt},
        {"auto without a store", {{"APP_APPEARANCE", "auto"}}, std::nullopt},
        {"dark with a trailing blank", {{"APP_STORE", store}, {"APP_APPEARANCE", "dark "}}, std::nullopt},
    };
    for (const auto &c : cases) {
        // Applied whether or not a run was asked for.
        for (const auto &arguments : {plain, selftest})
            EXPECT_EQ(decideActivation(c.environment, arguments).appearance, c.appearance) << c.name;
    }
}

TEST(Activation, SnapshotWinsOverTheSelftestSuiteAndWaitsAreExact)
{
    const Activation both = decideActivation(
        {{"APP_STORE", store}, {"APP_SNAPSHOT", "/tmp/out"}, {"APP_SELFTEST_SUITE", "updates"}}, selftest);
    EXPECT_TRUE(both.requested);
    EXPECT_EQ(both.snapshotDirectory, "/tmp/out");

    const Activation suite =
        decideActivation({{"APP_STORE", store}, {"APP_SELFTEST_SUITE", "updates"}}, selftest);
    EXPECT_FALSE(suite.snapshotDirectory);
    EXPECT_EQ(suite.selftestSuite, "updates");

    for (const char *value : {"true", "0", "", " 1", "1 "})
        EXPECT_FALSE(decideActivation({{"APP_STORE", store}, {"APP_VERIFY_WAIT_FOR_ACTIVE", value}}, selftest)
                         .waitForActive)
            << value;
    EXPECT_TRUE(decideActivation({{"APP_STORE", store}, {"APP_VERIFY_WAIT_FOR_ACTIVE", "1"}}, selftest)
                    .waitForActive);
}

TEST(Activation, ReadyFileOutsideTmpIsIgnored)
{
    const struct {
        const char *path;
        bool honoured;
    } cases[] = {
        {"/tmp/run/ready", true},  {"/var/tmp/ready", false},     {"/private/tmp/ready", false},
        {"relative/ready", false}, {"/tmp/../etc/passwd", false}, {"", false},
    };
    for (const auto &c : cases) {
        const Activation activation =
            decideActivation({{"APP_STORE", store}, {"APP_VERIFY_READY_FILE", c.path}}, selftest);
        EXPECT_EQ(activation.readyFile.has_value(), c.honoured) << c.path;
    }
}

TEST(PrivatePath, RefusesEverythingButPlainComponentsUnderTmp)
{
    using namespace std::string_literals;
    const struct {
        std::string path;
        PathVerdict verdict;
    } cases[] = {
        {"/tmp/x", PathVerdict::accepted},
        {"/tmp/x/connections.json", PathVerdict::accepted},
        {"/tmp/..x/.y", PathVerdict::accepted},
        {"/tmp", PathVerdict::outsideRoot},
        {"/tmp/", PathVerdict::outsideRoot},
        {"/tmpx/y", PathVerdict::outsideRoot},
        {"/var/tmp/x", PathVerdict::outsideRoot},
        {"tmp/x", PathVerdict::outsideRoot},
        {"/tmp/../home/u", PathVerdict::dotComponent},
        {"/tmp/x/..", PathVerdict::dotComponent},
        {"/tmp/./x", PathVerdict::dotComponent},
        {"/tmp//x", PathVerdict::emptyComponent},
        {"/tmp/x/", PathVerdict::emptyComponent},
        {"/tmp/x\0y"s, PathVerdict::controlCharacter},
        {"/tmp/x\ny", PathVerdict::controlCharacter},
        {"/tmp/x\x7f", PathVerdict::controlCharacter},
    };
    for (const auto &c : cases)
        EXPECT_EQ(privatePathVerdict(c.path), c.verdict) << c.path;
}

TEST(PrivatePath, AFixturePathBeginsWithItsPrefixAndIsPlain)
{
    using namespace std::string_literals;
    const std::string prefix = app::verification::kHostKeysFixturePrefix;
    const struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {prefix + "a1B2c3/fixture.json", true},
        {prefix + "a1B2c3/sub/fixture.json", true},
        {prefix + "a1B2c3", true},
        {"/tmp/tidewell-certificates-a1B2c3/fixture.json", false},
        {"/var/tmp/tidewell-hostkeys-a1B2c3/fixture.json", false},
        {"/tmp/x/tidewell-hostkeys-a1B2c3/fixture.json", false},
        {prefix + "a1B2c3/../../etc/passwd", false},
        {prefix + "a1B2c3//fixture.json", false},
        {prefix + "a1B2c3/", false},
        {prefix + "a1B2c3/fix\nture.json", false},
        {prefix + "a1B2c3/fix\0ture.json"s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::verification::hasFixturePrefix(c.path, prefix), c.accepted) << c.path;
}

TEST(PrivatePath, DataFolderMustBeARealPrivateFolderOfOursWhenItExists)
{
    TmpFolder run;
    const auto data = run.path() / "data";
    const auto refusedWith = [&](const std::filesystem::path &folder) {
        return isRefused(decideActivation({{"APP_STORE", (folder / "connections.json").string()}}, selftest));
    };

    EXPECT_FALSE(refusedWith(data)) << "missing: the store makes it";
    std::filesystem::create_directory(data);
    ::chmod(data.c_str(), 0700);
    EXPECT_FALSE(refusedWith(data)) << "private";

    ::chmod(data.c_str(), 0770);
    EXPECT_TRUE(refusedWith(data)) << "group-writable";
    ::chmod(data.c_str(), 0702);
    EXPECT_TRUE(refusedWith(data)) << "writable by others";
    ::chmod(data.c_str(), 0700);

    std::filesystem::create_directory_symlink(data, run.path() / "linked");
    EXPECT_TRUE(refusedWith(run.path() / "linked")) << "a link to a private folder";
    EXPECT_TRUE(refusedWith(run.path() / "linked" / "inner")) << "a link on the way";

    std::filesystem::create_directory(run.path() / "open");
    ::chmod((run.path() / "open").c_str(), 0777);
    EXPECT_TRUE(refusedWith(run.path() / "open" / "data")) << "a folder on the way others may write";

    {
        std::ofstream(run.path() / "file") << "x";
    }
    EXPECT_TRUE(refusedWith(run.path() / "file")) << "not a folder";

    // APP_STORE=/tmp/connections.json makes /tmp itself the data folder.
    EXPECT_TRUE(isRefused(decideActivation({{"APP_STORE", "/tmp/connections.json"}}, selftest)));
}

} // namespace
