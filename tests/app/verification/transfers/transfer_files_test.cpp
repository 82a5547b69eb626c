/*
 * The transfer scenarios' file operations: the probe's kind and exact mode for each kind of
 * entry, a link reported and never followed, a missing path (also under a file); whole reads
 * and writes refused through a final link and for a FIFO (without blocking); a listing in byte
 * order with hidden and non-UTF-8 names; and the staging and trust tests built on them.
 */
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"

#include "../../../kit/kit_test_support.h"
#include "../../model/model_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace {

using app::verification::FileKind;
using app::verification::folderEntries;
using app::verification::makeFolder;
using app::verification::probeFile;
using app::verification::readWholeFile;
using app::verification::setModified;
using app::verification::writeWholeFile;
using app::verification::writeZeroFile;
namespace fs = std::filesystem;

// The error number of what `action` throws, 0 when it throws nothing.
int errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::system_error &error) {
        return error.code().value();
    }
    return 0;
}

class TransferFilesTest : public testing::Test {
protected:
    TransferFilesTest()
    {
        kit_test::writeFile(path("file"), "bytes");
        ::chmod(path("file").c_str(), 0640);
        fs::create_directory(path("folder"));
        ::chmod(path("folder").c_str(), 0700);
        fs::create_symlink(path("file"), path("link"));
        ::mkfifo(path("fifo").c_str(), 0600);
    }

    fs::path path(const std::string &name) const { return folder / name; }

    kit_test::TemporaryFolder folder;
};

TEST_F(TransferFilesTest, TheProbeTellsEachKindWithItsExactModeAndNeverFollowsALink)
{
    const struct {
        const char *name;
        FileKind kind;
        mode_t mode;
    } cases[] = {
        {"file", FileKind::regular, 0640}, {"folder", FileKind::folder, 0700},
        {"link", FileKind::link, 0777},    {"fifo", FileKind::other, 0600},
        {"absent", FileKind::missing, 0},  {"file/under", FileKind::missing, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const app::verification::FileProbe probe = probeFile(path(c.name));
        EXPECT_EQ(probe.kind, c.kind);
        EXPECT_EQ(probe.mode, c.mode);
    }
    const app::verification::FileProbe file = probeFile(path("file"));
    EXPECT_EQ(file.size, 5u);
    struct stat status {};
    ASSERT_EQ(::stat(path("file").c_str(), &status), 0);
    EXPECT_EQ(file.modified.time_since_epoch(),
              std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec));
}

TEST_F(TransferFilesTest, ReadsAndWritesNeverGoThroughALinkNorWaitOnAFifo)
{
    EXPECT_EQ(readWholeFile(path("file")), "bytes");
    writeWholeFile(path("written"), std::string("a\0b", 3));
    EXPECT_EQ(readWholeFile(path("written")), std::string("a\0b", 3));
    writeWholeFile(path("written"), "c");
    EXPECT_EQ(readWholeFile(path("written")), "c") << "truncated first";

    EXPECT_EQ(errorOf([&] { readWholeFile(path("link")); }), ELOOP);
    EXPECT_EQ(errorOf([&] { writeWholeFile(path("link"), "x"); }), ELOOP);
    EXPECT_EQ(errorOf([&] { writeZeroFile(path("link"), 4); }), ELOOP);
    EXPECT_EQ(kit_test::readFile(path("file")), "bytes") << "the link's target is untouched";
    EXPECT_EQ(errorOf([&] { readWholeFile(path("fifo")); }), EINVAL);
    EXPECT_EQ(errorOf([&] { readWholeFile(path("absent")); }), ENOENT);
}

TEST_F(TransferFilesTest, AZeroFileReplacesWhatWasThereWithExactlyItsSize)
{
    writeWholeFile(path("zeros"), "previous bytes, longer than the file will be");
    writeZeroFile(path("zeros"), 3);
    EXPECT_EQ(readWholeFile(path("zeros")), std::string(3, '\0'));
    writeZeroFile(path("large"), 8 << 20);
    EXPECT_EQ(probeFile(path("large")).size, 8u << 20);
    EXPECT_EQ(readWholeFile(path("large")), std::string(8 << 20, '\0'));
}

TEST_F(TransferFilesTest, AFolderIsMadeOnlyWhereNothingIsAndItsParentExists)
{
    makeFolder(path("made"));
    EXPECT_EQ(probeFile(path("made")).kind, FileKind::folder);
    for (const char *taken : {"made", "file", "link"})
        EXPECT_EQ(errorOf([&] { makeFolder(path(taken)); }), EEXIST) << taken;
    EXPECT_EQ(errorOf([&] { makeFolder(path("absent/under")); }), ENOENT);
}

TEST_F(TransferFilesTest, AModificationTimeIsSetOnThePathItselfToTheNanosecond)
{
    using std::chrono::nanoseconds;
    const std::chrono::sys_time<nanoseconds> when{nanoseconds(1'234'567'000'000'123)};
    setModified(path("file"), when);
    EXPECT_EQ(probeFile(path("file")).modified, when);
    const auto fileTime = probeFile(path("file")).modified;
    setModified(path("link"), when + std::chrono::seconds(5));
    EXPECT_EQ(probeFile(path("link")).modified, when + std::chrono::seconds(5));
    EXPECT_EQ(probeFile(path("file")).modified, fileTime) << "the link's target keeps its time";
    EXPECT_EQ(errorOf([&] { setModified(path("absent"), when); }), ENOENT);
}

TEST_F(TransferFilesTest, AListingHoldsEveryNameInByteOrder)
{
    kit_test::writeFile(path(".hidden"), "");
    kit_test::writeFile(path("\xff\xfe"), "");
    EXPECT_EQ(folderEntries(folder.path()),
              (std::vector<std::string>{".hidden", "fifo", "file", "folder", "link", "\xff\xfe"}));
    EXPECT_EQ(errorOf([&] { folderEntries(path("absent")); }), ENOENT);
    EXPECT_NE(errorOf([&] { folderEntries(path("link")); }), 0) << "a link to a folder is not listed";
}

TEST_F(TransferFilesTest, OnlyADotFirstStageNameCountsAsStagingLeft)
{
    using app::verification::noStagingLeft;
    EXPECT_TRUE(noStagingLeft(folder.path()));
    fs::create_directory(path("tidewell-transfer-1"));
    fs::create_directory(path("x.tidewell-transfer-2"));
    EXPECT_TRUE(noStagingLeft(folder.path()));
    kit_test::writeFile(path(".tidewell-transfer-3"), "");
    EXPECT_FALSE(noStagingLeft(folder.path())) << "a file under the stage's name counts too";
}

TEST(TransferCleanup, TrustIsPersistentOnceTheTrustFileExistsInAnyForm)
{
    app_test::ModelEnvironment environment;
    const std::unique_ptr<app::AppModel> model = environment.makeModel();
    using app::verification::noPersistentTrust;
    EXPECT_TRUE(noPersistentTrust(*model));
    fs::create_directories(model->storageDirectory());
    fs::create_symlink("/nonexistent", model->storageDirectory() / "sshhostkeys");
    EXPECT_FALSE(noPersistentTrust(*model)) << "even a dangling link";
    EXPECT_TRUE(app::verification::agentStopped(*model));
}

} // namespace
