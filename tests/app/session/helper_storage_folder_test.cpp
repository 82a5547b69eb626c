/*
 * The helper storage folder check against real folders: a missing one is made private with its
 * parents, an existing one of ours that nobody else may write to is used as it is, and one others
 * may write to, a link, a file or a folder of another user is refused without being changed.
 */
#include "app/session/helper_storage_folder.h"

#include "../../kit/kit_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kit_test::profileErrorOf;
using kit_test::TemporaryFolder;

mode_t permissions(const std::filesystem::path &path)
{
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(HelperStorageFolder, MissingFolderIsCreatedWithItsParentsPrivate)
{
    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary / "share/kestrune/Morva";
    app::prepareHelperStorageFolder(folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(permissions(folder), 0700u);
    EXPECT_EQ(permissions(temporary / "share"), 0700u);
}

TEST(HelperStorageFolder, ExistingFolderOfOursIsUsedOnlyWhenNobodyElseMayWriteToIt)
{
    const struct {
        mode_t mode;
        bool used;
    } cases[] = {{0700, true},  {0500, true},  {0755, true},  {0770, false},
                 {0730, false}, {0703, false}, {0777, false}, {01777, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE((std::ostringstream() << std::oct << c.mode).str());
        TemporaryFolder temporary;
        const std::filesystem::path folder = temporary / "Morva";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        kit_test::writeFile(folder / "sshhostkeys", "kept\n");
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.used)
            EXPECT_NO_THROW(app::prepareHelperStorageFolder(folder));
        else
            EXPECT_EQ(profileErrorOf([&] { app::prepareHelperStorageFolder(folder); }),
                      app::foreignStorageFolder);
        EXPECT_EQ(permissions(folder), c.mode);
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        EXPECT_EQ(kit_test::readFile(folder / "sshhostkeys"), "kept\n");
    }
}

TEST(HelperStorageFolder, LinksAndFilesAreRefusedUnchanged)
{
    TemporaryFolder temporary;
    const std::filesystem::path target = temporary / "elsewhere";
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
    const std::filesystem::path link = temporary / "link";
    std::filesystem::create_directory_symlink(target, link);
    const std::filesystem::path file = temporary / "file";
    kit_test::writeFile(file, "");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);

    for (const std::filesystem::path &path : {link, file}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(profileErrorOf([&] { app::prepareHelperStorageFolder(path); }), app::foreignStorageFolder);
    }
    EXPECT_EQ(permissions(target), 0755u);
    EXPECT_EQ(permissions(file), 0644u);
}

TEST(HelperStorageFolder, FolderOfAnotherUserIsRefusedUnchanged)
{
    TemporaryFolder temporary;
    // As root the test hands a folder to nobody; otherwise the root folder is someone else's.
    std::filesystem::path folder = "/";
    if (::getuid() == 0) {
        folder = temporary / "theirs";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    const mode_t before = permissions(folder);
    EXPECT_EQ(profileErrorOf([&] { app::prepareHelperStorageFolder(folder); }), app::foreignStorageFolder);
    EXPECT_EQ(permissions(folder), before);
}

TEST(HelperStorageFolder, UncreatableFolderPassesThePlatformErrorOn)
{
    TemporaryFolder temporary;
    kit_test::writeFile(temporary / "file", "");
    EXPECT_THROW(app::prepareHelperStorageFolder(temporary / "file/Morva"), std::system_error);
}

} // namespace
