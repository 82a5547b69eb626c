/*
 * The strict fixture-file reader: required keys with their types, unknown keys ignored, and
 * the file refused when it is too large, a link or no JSON object. And a fixture named in the
 * environment, judged where it really lies: in a private folder of its prefix, directly under
 * the temporary root, through links that stay there, each refusal in the caller's sentence.
 */
#include "app/verification/core/fixture_file.h"

#include "../../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include "kit/base/profile_error.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using app::verification::FixtureFile;
using app::verification::FixtureFileError;

class FixtureFileTest : public testing::Test {
protected:
    std::filesystem::path write(const std::string &name, const std::string &text)
    {
        const auto path = folder.path() / name;
        std::ofstream(path) << text;
        return path;
    }

    // The message of what reading `path` and taking a string "host" and an integer "port" throws.
    std::string failure(const std::filesystem::path &path, std::size_t limit = 4096)
    {
        try {
            const FixtureFile file = FixtureFile::read(path, limit);
            const kit::JsonObject fields = file.fields();
            fields.required<std::string>("host");
            fields.required<std::int64_t>("port");
        } catch (const std::exception &error) {
            return error.what();
        }
        return {};
    }

    kit_test::TemporaryFolder folder;
};

TEST_F(FixtureFileTest, ReadsRequiredKeysAndIgnoresUnknownOnes)
{
    const auto path = write("fixture.json", R"({"host":"127.0.0.1","port":2222,"extra":[1,2]})");
    const FixtureFile file = FixtureFile::read(path, 4096);
    EXPECT_EQ(file.fields().required<std::string>("host"), "127.0.0.1");
    EXPECT_EQ(file.fields().required<std::int64_t>("port"), 2222);
}

TEST_F(FixtureFileTest, EachRefusalNamesTheKeyOrTheReason)
{
    const auto good = write("good.json", R"({"host":"h","port":1})");
    ::symlink(good.c_str(), (folder.path() / "link.json").c_str());
    std::filesystem::create_directory(folder.path() / "folder.json");
    const struct {
        const char *name;
        std::filesystem::path path;
        std::size_t limit;
        const char *expected;
    } cases[] = {
        {"missing key", write("a.json", R"({"host":"h"})"), 4096, "port"},
        {"wrong type", write("b.json", R"({"host":"h","port":"22"})"), 4096, "port"},
        {"null for a required key", write("c.json", R"({"host":null,"port":22})"), 4096, "host"},
        {"oversized", write("d.json", R"({"host":"h","port":1,"pad":")" + std::string(100, 'x') + "\"}"), 64,
         "larger than 64 bytes"},
        {"a link", folder.path() / "link.json", 4096, "is a link"},
        {"a folder", folder.path() / "folder.json", 4096, "not a regular file"},
        {"missing file", folder.path() / "absent.json", 4096, "cannot be opened"},
        {"not JSON", write("e.json", "{host"), 4096, "not valid JSON"},
        {"an array", write("f.json", "[]"), 4096, "one JSON object"},
    };
    for (const auto &c : cases)
        EXPECT_NE(failure(c.path, c.limit).find(c.expected), std::string::npos)
            << c.name << ": " << failure(c.path, c.limit);
    EXPECT_EQ(failure(good), "");
    EXPECT_EQ(failure(good, std::filesystem::file_size(good)), "") << "exactly at the limit";
}

const char variable[] = "APP_TEST_PRIVATE_FIXTURE";
const std::string prefix = "/tmp/tidewell-readfixture-";
const app::verification::PrivateFixtureRefusals refusals{"missing sentence", "not private sentence",
                                                         "invalid sentence"};

class PrivateFixtureTest : public testing::Test {
protected:
    void TearDown() override
    {
        ::unsetenv(variable);
        for (const auto &path : extra)
            std::filesystem::remove(path);
    }

    std::filesystem::path write(const std::filesystem::path &path, std::size_t size)
    {
        std::string text = R"({"port":22,"pad":")";
        text += std::string(size - text.size() - 2, 'x') + "\"}";
        std::ofstream(path) << text;
        return path;
    }

    // The outcome for the variable set to `value` (none: unset): the folder found, or the
    // sentence of what was thrown.
    std::string outcome(const std::optional<std::string> &value)
    {
        if (value)
            ::setenv(variable, value->c_str(), 1);
        else
            ::unsetenv(variable);
        try {
            const auto fixture = app::verification::readPrivateFixture(variable, prefix, 4095, refusals);
            return "folder " + fixture.folder.string() + " port " +
                   std::to_string(fixture.file.fields().required<std::int64_t>("port"));
        } catch (const std::exception &error) {
            return error.what();
        }
    }

    kit_test::TemporaryFolder folder{prefix};
    kit_test::TemporaryFolder outside{"/tmp/tidewell-elsewhere-"};
    std::vector<std::filesystem::path> extra;
};

TEST_F(PrivateFixtureTest, OnlyAPlainFileInAPrivateFolderOfThePrefixIsReadWhereverItsNameLeads)
{
    const std::string found = "folder " + folder.path().string() + " port 22";
    const auto fixture = write(folder / "fixture.json", 4095);
    write(folder / "large.json", 4096);
    write(outside / "fixture.json", 100);
    ::mkfifo((folder / "fifo.json").c_str(), 0600);
    std::filesystem::create_directory(folder / "inner");
    write(folder / "inner" / "fixture.json", 100);
    std::filesystem::create_symlink(fixture, "/tmp/tidewell-readfixture-link-in.json");
    std::filesystem::create_symlink(outside / "fixture.json", folder / "out.json");
    std::filesystem::create_symlink(folder.path(), outside / "folder");
    const std::string loose = folder.path().string() + ".json";
    write(loose, 100);
    extra = {"/tmp/tidewell-readfixture-link-in.json", loose};
    std::ofstream(folder / "broken.json") << "{port";

    const struct {
        const char *name;
        std::optional<std::string> value;
        std::string expected;
    } cases[] = {
        {"the file, 4095 bytes", fixture.string(), found},
        {"a link into the folder", "/tmp/tidewell-readfixture-link-in.json", found},
        {"a folder reached through a link", (outside / "folder" / "fixture.json").string(), found},
        {"a link out of the folder", (folder / "out.json").string(), "not private sentence"},
        {"a way out through ..", (folder / ".." / outside.path().filename() / "fixture.json").string(),
         "not private sentence"},
        {"a file beside the folder", loose, "not private sentence"},
        {"a folder inside the folder", (folder / "inner" / "fixture.json").string(), "not private sentence"},
        {"4096 bytes", (folder / "large.json").string(), "invalid sentence"},
        {"a FIFO", (folder / "fifo.json").string(), "invalid sentence"},
        {"no variable", std::nullopt, "missing sentence"},
        {"an empty value: the current folder", "", "not private sentence"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(outcome(c.value), c.expected) << c.name;

    // What the reader itself refuses keeps its own words.
    EXPECT_NE(outcome((folder / "absent.json").string()).find("cannot be opened"), std::string::npos);
    EXPECT_NE(outcome((folder / "broken.json").string()).find("not valid JSON"), std::string::npos);
}

TEST_F(PrivateFixtureTest, AFolderOthersMayWriteIsRefused)
{
    const auto fixture = write(folder / "fixture.json", 100);
    ::chmod(folder.path().c_str(), 0777);
    EXPECT_EQ(outcome(fixture.string()), "not private sentence");
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(outcome(fixture.string()), "folder " + folder.path().string() + " port 22");
}

} // namespace
