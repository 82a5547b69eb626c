/*
 * File services in a temporary folder: private and plain opening, the session log's open of a
 * regular file only while its name is changed under it, the would-lose-data test, and
 * directory-path creation with its error text.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory.h"
#include "../support/open_faults.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/filesXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const char *name) const { return (root_ / name).string(); }

    void write(const char *name, const std::string &contents) const
    {
        std::ofstream(path(name), std::ios::binary) << contents;
    }

    FILE *open(const char *name, const char *mode, bool is_private) const
    {
        Filename *fn = filename_from_str(path(name).c_str());
        FILE *fp = f_open(fn, mode, is_private);
        filename_free(fn);
        return fp;
    }

    bool wouldLoseData(const char *name) const
    {
        Filename *fn = filename_from_str(path(name).c_str());
        const bool result = open_for_write_would_lose_data(fn);
        filename_free(fn);
        return result;
    }

    mode_t permissions(const char *name) const
    {
        struct stat st;
        EXPECT_EQ(stat(path(name).c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    fs::path root_;
};

bool closeOnExec(FILE *fp) { return fcntl(fileno(fp), F_GETFD) & FD_CLOEXEC; }

TEST_F(FilesTest, PrivateOpenTruncatesAndCreatesOwnerOnly)
{
    write("old", std::string(100, 'x'));
    chmod(path("old").c_str(), 0644);
    FILE *fp = open("old", "w", true);
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(closeOnExec(fp));
    fclose(fp);
    EXPECT_EQ(fs::file_size(path("old")), 0u);
    EXPECT_EQ(permissions("old"), 0644u); // an existing file keeps its mode

    const mode_t old_umask = umask(0);
    fp = open("new", "wb", true);
    umask(old_umask);
    ASSERT_NE(fp, nullptr);
    fputs("secret", fp);
    fclose(fp);
    EXPECT_EQ(permissions("new"), 0600u);

    EXPECT_EQ(open("missing/dir/file", "w", true), nullptr);
}

TEST_F(FilesTest, PlainOpenFollowsTheMode)
{
    write("log", "abc");
    FILE *fp = open("log", "a", false);
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(closeOnExec(fp));
    fputs("def", fp);
    fclose(fp);
    fp = open("log", "r", false);
    ASSERT_NE(fp, nullptr);
    char buf[16] = {};
    EXPECT_EQ(fread(buf, 1, sizeof(buf) - 1, fp), 6u);
    EXPECT_STREQ(buf, "abcdef");
    fclose(fp);
    EXPECT_EQ(open("absent", "r", false), nullptr);
}

TEST_F(FilesTest, TheLogOpenRefusesADeviceLinkedAtTheNameAfterItsCheck)
{
    // Between the check of the name and the open, another process puts a link to a device there:
    // what the descriptor turned out to be refuses it, in either mode, whether a file or nothing
    // was there at the check.
    for (const bool append : {true, false}) {
        for (const bool fileAtTheCheck : {true, false}) {
            SCOPED_TRACE(std::string(append ? "append" : "overwrite") +
                         (fileAtTheCheck ? ", a file at the check" : ", nothing at the check"));
            fs::remove(path("log"));
            if (fileAtTheCheck)
                write("log", "kept");
            bool swapped = false;
            engine_test::beforeNextOpenOf(path("log"), [&] {
                fs::remove(path("log"));
                fs::create_symlink("/dev/null", path("log"));
                swapped = true;
            });
            Filename *fn = filename_from_str(path("log").c_str());
            errno = 0;
            const int fd = open_regular_for_write(fn, append);
            const int error = errno;
            filename_free(fn);
            ASSERT_TRUE(swapped) << "the open of the name was not reached";
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, EINVAL);
            if (fd >= 0)
                close(fd);
        }
    }
}

using FilesTestDeathTest = FilesTest;

TEST_F(FilesTestDeathTest, PrivateOpenNeedsWriteMode)
{
    EXPECT_DEATH(open("file", "a", true), "mode\\[0\\] == 'w'");
}

TEST_F(FilesTest, WouldLoseDataOnlyForNonEmptyRegularFiles)
{
    write("empty", "");
    write("one", "x");
    fs::create_directory(path("dir"));
    EXPECT_FALSE(wouldLoseData("missing"));
    EXPECT_FALSE(wouldLoseData("empty"));
    EXPECT_FALSE(wouldLoseData("dir"));
    EXPECT_TRUE(wouldLoseData("one"));
}

TEST_F(FilesTest, MakeDirPathCreatesEveryLevel)
{
    fs::create_directory(path("a"));
    EXPECT_EQ(make_dir_path(path("a/b/c").c_str(), 0700), nullptr);
    EXPECT_TRUE(fs::is_directory(path("a/b/c")));
    EXPECT_EQ(permissions("a/b"), 0700u);
    EXPECT_EQ(make_dir_path(path("a/b/c/").c_str(), 0700), nullptr); // all there already
    EXPECT_EQ(make_dir_path(path("x//y").c_str(), 0755), nullptr);
    EXPECT_TRUE(fs::is_directory(path("x/y")));
}

TEST_F(FilesTest, MakeDirPathNamesTheFailingDirectory)
{
    write("f", "not a directory");
    char *error = make_dir_path(path("f/b/c").c_str(), 0700);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error), path("f/b") + ": mkdir: " + strerror(ENOTDIR));
    sfree(error);
    EXPECT_FALSE(fs::exists(path("f/b")));
}

} // namespace
