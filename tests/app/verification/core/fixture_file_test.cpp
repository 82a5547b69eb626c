/*
 * The strict fixture-file reader: required keys with their types, unknown keys ignored, and
 * the file refused when it is too large, a link or no JSON object.
 */
#include "app/verification/core/fixture_file.h"

#include "../../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

} // namespace
