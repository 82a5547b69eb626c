/*
 * The transfer scenarios' fixture step as a table: the prefix and the plain-path rule on the
 * variable (checked before the file is read), the required keys and their types, and the root,
 * key and data-folder checks with the rule's own sentences; a sibling folder sharing the name's
 * beginning, a trailing slash and a ".." are all refused, and so is a password login's fixture
 * without its password.
 */
#include "app/verification/transfers/transfer_fixture.h"

#include "../../../kit/kit_test_support.h"

#include "app/verification/core/fixture_constants.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

using app::verification::FixtureKey;
using app::verification::FixturePathCheck;
using app::verification::FixtureRule;
using app::verification::readTransferFixture;
using app::verification::TransferFixture;
namespace fs = std::filesystem;

constexpr char missing[] = "Missing fixture";
constexpr char notPrivate[] = "Fixture paths must be private";

// The plain transfer checks' rule, the literal downloads' (key, then data folder, under the
// driver's prefix) and the resume scenario's (no check, a verification run required).
const FixtureRule plainRule{app::verification::temporaryRootPrefix,
                            {FixtureKey::privateKeyPath, FixtureKey::root},
                            {FixturePathCheck::root, FixturePathCheck::key},
                            false,
                            missing,
                            notPrivate};
const FixtureRule dataRule{app::verification::kHostKeysFixturePrefix,
                           {FixtureKey::privateKeyPath},
                           {FixturePathCheck::key, FixturePathCheck::dataFolder},
                           false,
                           missing,
                           notPrivate};
const FixtureRule passwordRule{app::verification::kHostKeysFixturePrefix,
                               {FixtureKey::root, FixtureKey::password},
                               {FixturePathCheck::root},
                               false,
                               missing,
                               notPrivate};
const FixtureRule resumeRule{
    app::verification::kHostKeysFixturePrefix, {FixtureKey::privateKeyPath}, {}, true, missing, notPrivate};

// A fixture folder as the driver makes it, and a second one beside it whose name begins with
// the first one's.
class TransferFixtureTest : public testing::Test {
protected:
    TransferFixtureTest()
    {
        std::string pattern = std::string(app::verification::kHostKeysFixturePrefix) + "XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        sibling = folder + "-sibling";
        fs::create_directory(sibling);
    }
    ~TransferFixtureTest() override
    {
        fs::remove_all(folder);
        fs::remove_all(sibling);
    }

    std::string write(const std::string &json) const
    {
        const std::string file = folder + "/fixture.json";
        kit_test::writeFile(file, json);
        return file;
    }
    std::string members(const std::string &key, const std::string &root) const
    {
        return R"({"port":2222,"privateKeyPath":")" + key + R"(","root":")" + root +
               R"(","fingerprint":"x"})";
    }
    std::string good() const { return write(members(folder + "/id_ed25519", folder)); }

    // "accepted", or what the step threw.
    std::string outcome(const FixtureRule &rule, const std::optional<std::string> &variable,
                        const fs::path &dataFolder = "/tmp/kv-run/data", bool isTest = true) const
    {
        try {
            readTransferFixture(rule, variable, dataFolder, isTest);
        } catch (const kit::ProfileError &error) {
            return error.message();
        } catch (const std::exception &error) {
            return std::string("error: ") + error.what();
        }
        return "accepted";
    }

    std::string folder;
    std::string sibling;
    kit_test::TemporaryFolder other;
};

TEST_F(TransferFixtureTest, AcceptsTheDriversFixtureAndReadsItsKeys)
{
    const std::string file = good();
    const TransferFixture fixture = readTransferFixture(plainRule, file, "/tmp/kv-run/data", true);
    EXPECT_EQ(fixture.folder, folder);
    EXPECT_EQ(fixture.port, 2222);
    EXPECT_EQ(fixture.privateKeyPath, folder + "/id_ed25519");
    EXPECT_EQ(fixture.root, folder);
    EXPECT_EQ(fixture.path("a ;$quote'.bin"), fs::path(folder + "/a ;$quote'.bin"));

    // Keys a rule does not declare are neither required nor read.
    const std::string bare = write(R"({"port":2222,"privateKeyPath":")" + folder + R"(/k"})");
    const TransferFixture resume = readTransferFixture(resumeRule, bare, "/tmp/kv-run/data", true);
    EXPECT_EQ(resume.root, "");
    EXPECT_EQ(resume.password, "");

    // A password login's fixture has no key; its password is the driver's, never one of ours.
    const std::string password = write(R"({"port":2222,"root":")" + folder + R"(","password":"qzkxwv"})");
    const TransferFixture login = readTransferFixture(passwordRule, password, "/tmp/kv-run/data", true);
    EXPECT_EQ(login.password, "qzkxwv");
    EXPECT_EQ(login.privateKeyPath, "");
}

TEST_F(TransferFixtureTest, RefusesEachWayAPathCanLeaveTheFixture)
{
    const std::string name = fs::path(folder).filename().string();
    const struct {
        const char *name;
        const FixtureRule &rule;
        std::function<std::optional<std::string>()> variable;
        fs::path dataFolder;
        bool isTest;
        std::string expected;
    } cases[] = {
        {"unset", plainRule, [] { return std::nullopt; }, "/tmp/kv/data", true, missing},
        {"outside the temporary root", plainRule, [] { return "/var/tmp/kv/fixture.json"; }, "/tmp/kv/data",
         true, missing},
        {"a good fixture outside the driver's prefix", dataRule,
         [this] {
             const std::string file = (other.path() / "fixture.json").string();
             kit_test::writeFile(file, members(other.path().string() + "/k", other.path().string()));
             return file;
         },
         "/tmp/kv/data", true, missing},
        {"a .. in the fixture path", plainRule,
         [this, name] {
             good();
             return folder + "/../" + name + "/fixture.json";
         },
         "/tmp/kv/data", true, missing},
        {"a relative fixture path", plainRule, [] { return "tmp/x/fixture.json"; }, "/tmp/kv/data", true,
         missing},
        {"not a verification run", resumeRule, [this] { return good(); }, "/tmp/kv/data", false, missing},
        {"root with a trailing slash", plainRule,
         [this] { return write(members(folder + "/id_ed25519", folder + "/")); }, "/tmp/kv/data", true,
         notPrivate},
        {"root naming another folder", plainRule,
         [this] { return write(members(folder + "/id_ed25519", sibling)); }, "/tmp/kv/data", true,
         notPrivate},
        {"key in a sibling folder with the same name prefix", plainRule,
         [this] { return write(members(sibling + "/id_ed25519", folder)); }, "/tmp/kv/data", true,
         notPrivate},
        {"key leaving the folder by ..", plainRule,
         [this] { return write(members(folder + "/../../home/test/.ssh/id_ed25519", folder)); },
         "/tmp/kv/data", true, notPrivate},
        {"data folder outside the root", dataRule, [this] { return good(); }, "/var/tmp/kv/data", true,
         notPrivate},
        {"data folder leaving the root by ..", dataRule, [this] { return good(); }, "/tmp/../home/test/data",
         true, notPrivate},
        {"missing key", plainRule, [this] { return write(R"({"port":2222,"root":")" + folder + R"("})"); },
         "/tmp/kv/data", true, "error: Cannot read privateKeyPath: the key is missing."},
        {"a password login without its password", passwordRule, [this] { return good(); }, "/tmp/kv/data",
         true, "error: Cannot read password: the key is missing."},
        {"wrong type", plainRule,
         [this] {
             return write(R"({"port":"2222","privateKeyPath":")" + folder + R"(/k","root":")" + folder +
                          R"("})");
         },
         "/tmp/kv/data", true, "error: Cannot read port: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = outcome(c.rule, c.variable(), c.dataFolder, c.isTest);
        EXPECT_TRUE(result.starts_with(c.expected)) << result;
    }
}

} // namespace
