/*
 * Resume records on the real file system: an upload's private folder in the temporary folder,
 * a download's resume file inside its stage, and everything gone after discard() (once or
 * twice) or with the record.
 */
#include "app/transfer/transfer_resume.h"

#include "../../kit/kit_test_support.h"
#include "transfer_files.h"
#include "../model/fake_helper.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using app::TransferResume;
using app::TransferStaging;
using app_test::ScopedVariable;
using kit_test::namesIn;
using kit_test::writeFile;
using transfer_test::modeOf;

class TransferResumeTest : public ::testing::Test {
protected:
    kit_test::TemporaryFolder root_;
};

} // namespace

TEST_F(TransferResumeTest, AnUploadGetsAPrivateFolderInTheTemporaryFolder)
{
    const ScopedVariable temporary("TMPDIR", root_.path().string());
    const mode_t saved = ::umask(0277);
    auto resume = std::make_unique<TransferResume>(nullptr);
    ::umask(saved);
    ASSERT_TRUE(resume->uploadDirectory());
    const fs::path folder = *resume->uploadDirectory();
    EXPECT_EQ(folder.parent_path(), root_.path());
    EXPECT_TRUE(std::regex_match(
        folder.filename().string(),
        std::regex(
            R"(kestrune-transfer-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12})")))
        << folder;
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(resume->identity(), (folder / "resume").string());
    EXPECT_EQ(resume->staging(), nullptr);

    EXPECT_FALSE(resume->hasResumeFile());
    writeFile(resume->identity(), "partial state");
    EXPECT_TRUE(resume->hasResumeFile());
    resume.reset();
    EXPECT_TRUE(namesIn(root_.path()).empty()) << "the folder goes with the record";
}

TEST_F(TransferResumeTest, DiscardDeletesTheUploadFolderAndCanBeRepeated)
{
    const ScopedVariable temporary("TMPDIR", root_.path().string());
    TransferResume resume(nullptr);
    writeFile(resume.identity(), "partial state");
    resume.discard();
    EXPECT_TRUE(namesIn(root_.path()).empty());
    resume.discard();
    EXPECT_FALSE(resume.hasResumeFile());
}

TEST_F(TransferResumeTest, WithoutAnAbsoluteTMPDIRTheFolderIsInTheSystemsTemporaryRoot)
{
    const ScopedVariable temporary("TMPDIR", "relative");
    const TransferResume resume(nullptr);
    EXPECT_EQ(fs::path(*resume.uploadDirectory()).parent_path(), "/tmp");
}

TEST_F(TransferResumeTest, AnUploadFolderThatCannotBeMadeIsTheSystemsError)
{
    const ScopedVariable temporary("TMPDIR", (root_ / "missing").string());
    try {
        TransferResume resume(nullptr);
        FAIL() << "made a folder in a missing temporary folder";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
}

TEST_F(TransferResumeTest, ADownloadsResumeFileLiesInItsStageAndGoesWithIt)
{
    auto staging = std::make_shared<TransferStaging>(root_ / "file", false, std::nullopt, std::nullopt);
    TransferResume resume(staging);
    EXPECT_FALSE(resume.uploadDirectory());
    EXPECT_EQ(resume.identity(), staging->directory() + "/resume");
    writeFile(resume.identity(), "partial state");
    writeFile(staging->payload(), "partial");
    EXPECT_TRUE(resume.hasResumeFile());

    resume.discard();
    EXPECT_TRUE(namesIn(root_.path()).empty());
    resume.discard();
    EXPECT_TRUE(namesIn(root_.path()).empty());
}
