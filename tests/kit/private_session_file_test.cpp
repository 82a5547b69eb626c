/*
 * PrivateSessionFile on real files: mode 0600 whatever the umask and the old mode (another mode
 * through the umask), no access ACL inherited from a folder's default ACL (checked with getfacl),
 * replacement of a symbolic link without touching its target, and failures that leave the old
 * file and no temporary file.
 */
#include "kit/files/private_session_file.h"

#include "kit_test_support.h"
#include "support/syscall_faults.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

using namespace kit;
using kit_test::namesIn;
using kit_test::readFile;
using kit_test::TemporaryFolder;
using kit_test::writeFile;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path &p)
{
    struct stat st;
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
}

std::string commandOutput(const std::string &command)
{
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 256> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    ::pclose(pipe);
    return out;
}

int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::system_error &e) {
        return e.code().value();
    }
    return 0;
}

} // namespace

TEST(PrivateSessionFile, WritesAPrivateFileWhateverTheUmaskAndOldMode)
{
    TemporaryFolder folder;
    auto target = folder / "connections.json";
    writeFile(target, "old contents");
    ::chmod(target.c_str(), 0644);

    mode_t old = ::umask(0);
    PrivateSessionFile::write("new", target);
    ::umask(old);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(modeOf(target) & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(modeOf(target)));

    PrivateSessionFile::write("", target); // zero bytes give an empty file
    EXPECT_EQ(readFile(target), "");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"connections.json"});
}

// Another mode is a creation mode: the umask reduces it, and an old file's mode is not kept.
TEST(PrivateSessionFile, ANewFileModeFollowsTheUmask)
{
    TemporaryFolder folder;
    auto target = folder / "key.pub";
    writeFile(target, "old");
    ::chmod(target.c_str(), 0600);
    for (const auto &[umask, expected] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}, {0, 0666}}) {
        mode_t old = ::umask(umask);
        PrivateSessionFile::write("public", target, PrivateSessionFile::newFileMode);
        ::umask(old);
        EXPECT_EQ(modeOf(target) & 07777, expected) << umask;
        EXPECT_EQ(readFile(target), "public");
    }
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"key.pub"});
}

TEST(PrivateSessionFile, ReplacesAtomicallyByRename)
{
    TemporaryFolder folder;
    auto target = folder / "data";
    writeFile(target, "first version");
    int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PrivateSessionFile::write("second", target);
    // The reader still sees the complete old file: the new one came in under the name.
    char buffer[64] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 13);
    EXPECT_EQ(std::string(buffer), "first version");
    ::close(reader);
    EXPECT_EQ(readFile(target), "second");
}

TEST(PrivateSessionFile, NoAccessListInheritedFromTheFolder)
{
    ASSERT_EQ(std::system("command -v setfacl >/dev/null && command -v getfacl >/dev/null"), 0)
        << "setfacl and getfacl come from the acl package that scripts/setup installs";
    TemporaryFolder folder;
    auto shared = folder / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(std::system(("setfacl -d -m u:nobody:rwx '" + shared.string() + "'").c_str()), 0);

    // A file made the ordinary way inherits the entry; the private writer's does not.
    writeFile(shared / "ordinary", "x");
    ASSERT_NE(commandOutput("getfacl -cp '" + (shared / "ordinary").string() + "'").find("user:nobody"),
              std::string::npos);

    auto target = shared / "private";
    PrivateSessionFile::write("secret", target);
    EXPECT_EQ(commandOutput("getfacl -cp '" + target.string() + "'"),
              "user::rw-\ngroup::---\nother::---\n\n");
    EXPECT_LT(::getxattr(target.c_str(), "system.posix_acl_access", nullptr, 0), 0);
    EXPECT_EQ(errno, ENODATA);
    EXPECT_EQ(modeOf(target) & 07777, 0600u);
}

TEST(PrivateSessionFile, ASymbolicLinkIsReplacedAndItsTargetLeftAlone)
{
    TemporaryFolder folder;
    auto other = folder / "other";
    writeFile(other, "someone else's file");
    ::chmod(other.c_str(), 0644);
    auto link = folder / "connections.json";
    fs::create_symlink(other, link);

    PrivateSessionFile::write("sessions", link);
    EXPECT_TRUE(S_ISREG(modeOf(link)));
    EXPECT_EQ(readFile(link), "sessions");
    EXPECT_EQ(readFile(other), "someone else's file");
    EXPECT_EQ(modeOf(other) & 07777, 0644u);
}

TEST(PrivateSessionFile, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    TemporaryFolder folder;
    EXPECT_EQ(errorOf([&] { PrivateSessionFile::write("x", folder / "missing" / "file"); }), ENOENT);
    EXPECT_FALSE(fs::exists(folder / "missing"));

    // Renaming over a non-empty folder fails after the temporary file was written.
    fs::create_directories(folder / "busy" / "inside");
    EXPECT_EQ(errorOf([&] { PrivateSessionFile::write("x", folder / "busy"); }), EISDIR);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"busy"});

    // A write that runs out of room (here, the file size limit) keeps the old contents.
    auto target = folder / "data";
    writeFile(target, "old");
    int error;
    {
        kit_test::FileSizeLimit limit(4);
        error = errorOf([&] { PrivateSessionFile::write("far more than four bytes", target); });
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"busy", "data"}));
}

TEST(PrivateSessionFile, AWriteThatMakesNoProgressFailsWithEIOAndKeepsTheOldFile)
{
    TemporaryFolder folder;
    const auto target = folder / "data";
    const std::vector<std::pair<std::string, std::function<void()>>> writers = {
        {"by path", [&] { PrivateSessionFile::write("new contents", target); }},
        {"in an open folder",
         [&] {
             int fd = ::open(folder.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             try {
                 PrivateSessionFile::write("new contents", fd, "data");
             } catch (...) {
                 ::close(fd);
                 throw;
             }
             ::close(fd);
         }},
    };
    for (const auto &[how, write] : writers) {
        writeFile(target, "old");
        kit_test::stallNextWriteIn(folder.path());
        EXPECT_EQ(errorOf(write), EIO) << how;
        EXPECT_EQ(readFile(target), "old") << how;
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"data"}) << how;
    }
}

TEST(PrivateSessionFile, LocationsWithoutAFileNameAreUnsupported)
{
    TemporaryFolder folder;
    int unsupported = static_cast<int>(std::errc::operation_not_supported);
    for (const auto &path : {folder.path() / "", folder.path() / ".", folder.path() / "..", fs::path()})
        EXPECT_EQ(errorOf([&] { PrivateSessionFile::write("x", path); }), unsupported) << path;
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(PrivateSessionFile, WritesInsideAnOpenFolder)
{
    TemporaryFolder folder;
    int fd = ::open(folder.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    PrivateSessionFile::write("record", fd, "ca-one");
    EXPECT_EQ(readFile(folder / "ca-one"), "record");
    EXPECT_EQ(modeOf(folder / "ca-one") & 07777, 0600u);
    for (const char *name : {"", ".", "..", "a/b"})
        EXPECT_EQ(errorOf([&] { PrivateSessionFile::write("x", fd, name); }), EINVAL) << name;
    EXPECT_EQ(errorOf([&] { PrivateSessionFile::write("x", -1, "file"); }), EBADF);
    ::close(fd);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"ca-one"});
}
