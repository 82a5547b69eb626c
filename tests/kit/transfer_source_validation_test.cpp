/*
 * The upload source walk on real trees: links as sources and inside folders, a FIFO, an
 * unreadable file (checked as an unprivileged user, since root reads everything), the entry and
 * depth limits at their edges, the recursive rules, and downloads left unwalked.
 */
#include "kit/transfer/transfer_source_validation.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

using namespace kit;
using kit_test::profileErrorOf;
using kit_test::writeFile;
namespace fs = std::filesystem;

namespace {

const std::string ok = "(no error)";
const std::string unsupported =
    "Upload sources must be readable regular files or folders. Symbolic links and "
    "special files are not supported.";
const std::string tooManyEntries = "Use at most 4096 folder entries per upload.";
const std::string tooDeep = "Use at most 4096 folder entries and 64 directory levels per upload.";

class TransferSourceValidationTest : public ::testing::Test {
protected:
    FileTransferRequest upload(std::vector<fs::path> sources, bool recursive = false) const
    {
        fs::path first = sources.front();
        sources.erase(sources.begin());
        return FileTransferRequest(
            ConnectionProfile("f", ConnectionKind::ssh, "fileserver", 22, "", "", 9600),
            TransferDirection::upload, first, "/srv/in", std::move(sources), recursive);
    }

    std::string outcome(const FileTransferRequest &request) const
    {
        return profileErrorOf([&] { TransferSourceValidation::validate(request); });
    }

    fs::path file(const std::string &name) const
    {
        writeFile(root_ / name, "x");
        return root_ / name;
    }

    fs::path folderOf(const std::string &name, int files) const
    {
        fs::create_directories(root_ / name);
        for (int i = 0; i < files; ++i)
            writeFile(root_ / name / ("f" + std::to_string(i)), "");
        return root_ / name;
    }

    kit_test::TemporaryFolder root_;
};

} // namespace

TEST_F(TransferSourceValidationTest, OnlyReadableRegularFilesAndFolders)
{
    const fs::path a = file("a.txt");
    const fs::path dir = folderOf("dir", 2);
    fs::create_symlink(a, root_ / "link");
    fs::create_directories(root_ / "holder");
    fs::create_symlink("/etc", root_ / "holder" / "inner-link");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    fs::create_directories(root_ / "with-fifo");
    ASSERT_EQ(::mkfifo((root_ / "with-fifo" / "pipe").c_str(), 0600), 0);
    file("b.txt");

    struct Case {
        const char *what;
        FileTransferRequest request;
        std::string sentence;
    };
    const Case cases[] = {
        {"one file", upload({a}), ok},
        {"a link as a source", upload({root_ / "link"}), unsupported},
        {"a link inside a folder", upload({root_ / "holder"}, true), unsupported},
        {"a FIFO", upload({root_ / "fifo"}), unsupported},
        {"a FIFO inside a folder", upload({root_ / "with-fifo"}, true), unsupported},
        {"a device", upload({"/dev/null"}), unsupported},
        {"a folder without recursion", upload({dir}), unsupported},
        {"a folder", upload({dir}, true), ok},
        {"a recursive upload of one file", upload({a}, true), "Choose a folder for recursive upload."},
        {"files and folders together", upload({a, dir, root_ / "b.txt"}, true), ok},
        {"the request's own check first", upload({a, root_ / "x" / "a.txt"}),
         "Upload files must have distinct destination names."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome(c.request), c.sentence) << c.what;
}

TEST_F(TransferSourceValidationTest, AMissingItemOrUnlistableFolderCarriesTheSystemError)
{
    try {
        TransferSourceValidation::validate(upload({root_ / "missing"}));
        ADD_FAILURE() << "no error";
    } catch (const std::system_error &e) {
        EXPECT_EQ(e.code().value(), ENOENT);
        EXPECT_NE(std::string(e.what()).find((root_ / "missing").string()), std::string::npos);
    }
}

TEST_F(TransferSourceValidationTest, AnUnreadableFileIsRefused)
{
    const fs::path secret = file("secret");
    fs::permissions(secret, fs::perms::none);
    fs::permissions(root_.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const FileTransferRequest request = upload({secret});
    if (::geteuid() != 0) {
        EXPECT_EQ(outcome(request), unsupported);
        return;
    }
    // Root may read anything, so the walk runs in a child that has become nobody.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
                             ::setresuid(65534, 65534, 65534) == 0;
        ::_exit(!dropped ? 2 : outcome(request) == unsupported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: the file was accepted";
}

TEST_F(TransferSourceValidationTest, EntryLimitCountsTheFolderItself)
{
    EXPECT_EQ(outcome(upload({folderOf("full", 4095)}, true)), ok);
    EXPECT_EQ(outcome(upload({folderOf("over", 4096)}, true)), tooManyEntries);
    // Entries still waiting on the stack count as well: two folders of 2048 files each.
    EXPECT_EQ(outcome(upload({folderOf("left", 2047), folderOf("right", 2047)}, true)), ok);
    EXPECT_EQ(outcome(upload({folderOf("left2", 2048), folderOf("right2", 2047)}, true)), tooManyEntries);
}

TEST_F(TransferSourceValidationTest, DepthLimitIsSixtyFourLevelsBelowARoot)
{
    fs::path deep = root_ / "top";
    for (int level = 1; level <= 64; ++level)
        deep /= "d";
    fs::create_directories(deep);
    EXPECT_EQ(outcome(upload({root_ / "top"}, true)), ok);
    writeFile(deep / "leaf", "");
    EXPECT_EQ(outcome(upload({root_ / "top"}, true)), tooDeep);
}

TEST_F(TransferSourceValidationTest, DownloadsAreNotWalked)
{
    const auto download =
        FileTransferRequest(ConnectionProfile("f", ConnectionKind::ssh, "fileserver", 22, "", "", 9600),
                            TransferDirection::download, root_ / "missing" / "x", "/srv/a");
    EXPECT_EQ(outcome(download), ok);
}
