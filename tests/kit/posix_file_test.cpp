/*
 * The descriptor-relative file pieces on the real file system: tree removal that never leaves
 * through a link, folder opens checked by identity, listings from one descriptor, the exclusive
 * rename, the path the kernel keeps for an open folder after it moved or went away, bounded
 * reads, and the read of a file the user chose.
 */
#include "kit/files/posix_file.h"
#include "kit/base/profile_error.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kit;
using kit_test::namesIn;
using kit_test::readFile;
using kit_test::writeFile;
namespace fs = std::filesystem;

namespace {

struct stat lstatOf(const fs::path &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

} // namespace

TEST(PosixFile, TreeRemovalNeverFollowsALink)
{
    kit_test::TemporaryFolder root;
    fs::create_directories(root / "outside");
    writeFile(root / "outside" / "keep", "kept");
    fs::create_directories(root / "tree" / "a" / "b");
    writeFile(root / "tree" / "a" / "b" / "f", "x");
    writeFile(root / "tree" / ".hidden", "x");
    fs::create_directory_symlink(root / "outside", root / "tree" / "a" / "to-outside");
    fs::permissions(root / "tree" / "a" / "b", fs::perms::owner_read | fs::perms::owner_exec);

    posix::Descriptor top = posix::openFolderAt(AT_FDCWD, root.path().c_str());
    EXPECT_TRUE(posix::removeTreeAt(top.get(), "tree"));
    EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"outside"});
    EXPECT_EQ(readFile(root / "outside" / "keep"), "kept");

    // A link given as the tree itself is removed, not what it names.
    fs::create_directory_symlink(root / "outside", root / "link");
    EXPECT_TRUE(posix::removeTreeAt(top.get(), "link"));
    EXPECT_EQ(namesIn(root / "outside"), std::vector<std::string>{"keep"});
    EXPECT_TRUE(posix::removeTreeAt(top.get(), "never-there"));

    fs::create_directories(root / "emptied" / "sub");
    writeFile(root / "emptied" / "f", "");
    posix::Descriptor emptied = posix::openFolderAt(top.get(), "emptied");
    EXPECT_TRUE(posix::removeContents(emptied.get()));
    EXPECT_TRUE(namesIn(root / "emptied").empty());
}

TEST(PosixFile, FolderOpensCheckTheIdentitySeen)
{
    kit_test::TemporaryFolder root;
    fs::create_directories(root / "dir");
    const struct stat seen = lstatOf(root / "dir");
    posix::Descriptor top = posix::openFolderAt(AT_FDCWD, root.path().c_str());
    EXPECT_TRUE(posix::openSameFolderAt(top.get(), "dir", seen).valid());

    fs::rename(root / "dir", root / "moved");
    fs::create_directories(root / "dir"); // another folder under the old name
    EXPECT_FALSE(posix::openSameFolderAt(top.get(), "dir", seen).valid());
    fs::remove(root / "dir");
    fs::create_directory_symlink(root / "moved", root / "dir"); // a link to the very folder
    EXPECT_FALSE(posix::openSameFolderAt(top.get(), "dir", seen).valid());
    EXPECT_FALSE(posix::openFolderAt(top.get(), "dir").valid());
}

TEST(PosixFile, ListingsFromOneDescriptorRepeat)
{
    kit_test::TemporaryFolder root;
    writeFile(root / ".hidden", "");
    writeFile(root / "shown", "");
    posix::Descriptor folder = posix::openFolderAt(AT_FDCWD, root.path().c_str());
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> names = posix::folderNames(folder.get(), "list");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{".hidden", "shown"})) << round;
    }
    posix::Descriptor file(::open((root / "shown").c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_THROW(posix::folderNames(file.get(), "list"), std::system_error);
}

TEST(PosixFile, ExclusiveRenameNeverReplaces)
{
    kit_test::TemporaryFolder root;
    fs::create_directories(root / "from" / "tree" / "sub");
    writeFile(root / "from" / "file", "new");
    fs::create_directories(root / "to" / "tree");
    writeFile(root / "to" / "file", "old");
    posix::Descriptor from = posix::openFolderAt(AT_FDCWD, (root / "from").c_str());
    posix::Descriptor to = posix::openFolderAt(AT_FDCWD, (root / "to").c_str());

    EXPECT_EQ(posix::renameExclusive(from.get(), "file", to.get(), "file"), EEXIST);
    EXPECT_EQ(posix::renameExclusive(from.get(), "tree", to.get(), "tree"), EEXIST);
    EXPECT_EQ(readFile(root / "to" / "file"), "old");
    EXPECT_EQ(posix::renameExclusive(from.get(), "tree", to.get(), "moved"), 0);
    EXPECT_TRUE(fs::is_directory(root / "to" / "moved" / "sub"));
    EXPECT_EQ(posix::renameExclusive(from.get(), "gone", to.get(), "x"), ENOENT);
}

TEST(PosixFile, PathOfAnOpenFolderFollowsItUntilItIsDeleted)
{
    kit_test::TemporaryFolder root;
    fs::create_directories(root / "dir");
    posix::Descriptor folder = posix::openFolderAt(AT_FDCWD, (root / "dir").c_str());
    const fs::path real = fs::canonical(root.path());
    EXPECT_EQ(posix::pathOf(folder.get()), (real / "dir").string());
    fs::rename(root / "dir", root / "renamed");
    EXPECT_EQ(posix::pathOf(folder.get()), (real / "renamed").string());
    fs::remove(root / "renamed");
    EXPECT_EQ(posix::pathOf(folder.get()), std::nullopt);
    EXPECT_EQ(posix::pathOf(-1), std::nullopt);
}

namespace {

const posix::ChosenFileRefusals sentences{
    .unopenable = "unopenable", .notRegular = "irregular", .oversized = "oversized", .tooLarge = "grown"};

std::string refusalOf(const fs::path &path, std::size_t limit,
                      const posix::ChosenFileRefusals &refusals = sentences)
{
    try {
        posix::readChosenFile(path, limit, refusals);
        return "(read)";
    } catch (const ProfileError &error) {
        return error.message();
    }
}

} // namespace

TEST(PosixFile, ChosenFilesAreReadWholeUpToTheLimit)
{
    kit_test::TemporaryFolder root;
    // Pieces of 64 KiB: a limit that is no multiple of the piece size shows reads stop at it.
    const std::size_t limit = 3 * 65'536 + 7;
    writeFile(root / "exact", std::string(limit, 'x'));
    writeFile(root / "over", std::string(limit + 1, 'x'));
    writeFile(root / "empty", "");
    EXPECT_EQ(posix::readChosenFile(root / "exact", limit, sentences).size(), limit);
    EXPECT_EQ(posix::readChosenFile(root / "empty", limit, sentences), "");
    EXPECT_EQ(refusalOf(root / "over", limit), "oversized");
    // A file whose status gives a size smaller than its contents, as one still growing does.
    EXPECT_EQ(refusalOf("/proc/self/status", 10), "grown");
}

TEST(PosixFile, BoundedReadsStopOneByteOverTheLimit)
{
    // A pipe keeps what was not read: the reader takes the limit plus one byte and no more, even
    // though all of it was there in one piece.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    posix::Descriptor reading(ends[0]);
    posix::Descriptor writing(ends[1]);
    posix::writeAll(writing.get(), std::string(110, 'x'), "write");
    writing.discard();
    EXPECT_EQ(posix::readAtMost(reading.get(), 100, "read"), std::nullopt);
    EXPECT_EQ(posix::readAtMost(reading.get(), 100, "read"), std::string(9, 'x'));
}

TEST(PosixFile, ChosenFilesThatAreNotRegularAreRefusedBeforeAnyRead)
{
    kit_test::TemporaryFolder root;
    // Without a writer a blocking open of the FIFO would never return.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_directories(root / "folder");
    for (const char *name : {"fifo", "folder"})
        EXPECT_EQ(refusalOf(root / name, 100), "irregular") << name;
    EXPECT_EQ(refusalOf("/dev/null", 100), "irregular");
    EXPECT_EQ(refusalOf(root / "missing", 100), "unopenable");
    posix::ChosenFileRefusals systemErrors = sentences;
    systemErrors.unopenable = std::nullopt;
    try {
        posix::readChosenFile(root / "missing", 100, systemErrors);
        FAIL() << "a missing file was read";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code().value(), ENOENT);
        EXPECT_NE(std::string(error.what()).find("Cannot open " + (root / "missing").string()),
                  std::string::npos);
    }
}
