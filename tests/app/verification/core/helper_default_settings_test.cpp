/*
 * The helper's stored Default Settings as scenarios seed it: the file replaced whole with
 * private modes, and a "sessions" folder that another user could steer refused untouched.
 */
#include "app/verification/core/helper_default_settings.h"

#include "../../../kit/kit_test_support.h"

#include "app/session/helper_storage_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using app::verification::helperDefaultSettingsFile;
using app::verification::writeHelperDefaultSettings;

std::string bytesOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(HelperDefaultSettings, TheFileIsReplacedWholeInPrivateFolders)
{
    kit_test::TemporaryFolder root;
    const fs::path storage = root / "helper";
    writeHelperDefaultSettings(storage, "Present=1\nHostKey=rsa,ed25519,ed448,ecdsa,dsa,WARN\nExtra=1\n");
    const std::string shorter = "Present=1\nHostKey=ed25519,ed448,ecdsa,rsa,dsa,WARN\n";
    writeHelperDefaultSettings(storage, shorter);
    const fs::path file = helperDefaultSettingsFile(storage);
    EXPECT_EQ(file, storage / "sessions" / "Default%20Settings");
    EXPECT_EQ(bytesOf(file), shorter);
    EXPECT_EQ(kit_test::modeOf(file), 0600u);
    EXPECT_EQ(kit_test::modeOf(storage), 0700u);
    EXPECT_EQ(kit_test::modeOf(storage / "sessions"), 0700u);
}

TEST(HelperDefaultSettings, ASessionsFolderOthersCouldSteerIsRefused)
{
    const struct {
        const char *name;
        void (*prepare)(const fs::path &storage, const fs::path &elsewhere);
    } cases[] = {
        {"a link to another folder",
         [](const fs::path &storage, const fs::path &elsewhere) {
             fs::create_directory_symlink(elsewhere, storage / "sessions");
         }},
        {"a folder others may write",
         [](const fs::path &storage, const fs::path &) {
             fs::create_directory(storage / "sessions");
             ::chmod((storage / "sessions").c_str(), 0770);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kit_test::TemporaryFolder storage;
        kit_test::TemporaryFolder elsewhere;
        c.prepare(storage.path(), elsewhere.path());
        try {
            writeHelperDefaultSettings(storage.path(), "Present=1\n");
            ADD_FAILURE() << "the folder was written";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), app::foreignStorageFolder);
        }
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
        EXPECT_FALSE(fs::exists(fs::symlink_status(helperDefaultSettingsFile(storage.path()))));
    }
}

} // namespace
