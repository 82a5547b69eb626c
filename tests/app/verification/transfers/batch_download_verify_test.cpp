/*
 * The check of a published batch folder: exact modes for the folder and its files, and a file
 * time strictly within a second of its source's.
 */
#include "app/verification/transfers/batch_downloads.h"
#include "app/verification/transfers/transfer_files.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using app::verification::BatchSource;

class BatchFolderCheck : public ::testing::Test {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/batch-verify-XXXXXX";
        root = ::mkdtemp(pattern);
        folder = root / "published";
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        for (std::size_t i = 0; i < sources.size(); ++i) {
            sources[i] = {root / ("source-" + std::to_string(i)), std::string(5 + i, 'x'), sourceTime};
            const std::filesystem::path copy = folder / sources[i].path.filename();
            app::verification::writeWholeFile(copy, sources[i].content);
            ::chmod(copy.c_str(), 0600);
            app::verification::setModified(copy, sourceTime);
        }
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string failure()
    {
        try {
            app::verification::verifyBatchFolder(folder, sources);
        } catch (const kit::ProfileError &error) {
            return error.message();
        }
        return "";
    }
    std::filesystem::path copy(std::size_t i) const { return folder / sources[i].path.filename(); }

    const std::chrono::sys_time<std::chrono::nanoseconds> sourceTime{std::chrono::seconds(1600000123)};
    std::filesystem::path root, folder;
    std::array<BatchSource, 2> sources;
};

TEST_F(BatchFolderCheck, ModesAndTimesAreExact)
{
    EXPECT_EQ(failure(), "");
    const struct {
        const char *fault;
        std::function<void(BatchFolderCheck &)> apply;
        const char *sentence;
    } cases[] = {
        {"folder 0755", [](auto &t) { ::chmod(t.folder.c_str(), 0755); },
         "Batch folder mode was not private"},
        {"file 0644", [](auto &t) { ::chmod(t.copy(1).c_str(), 0644); },
         "Batch bytes/names/private mode/time changed"},
        {"a second late", [](auto &t) { app::verification::setModified(t.copy(0), t.sourceTime + 1s); },
         "Batch bytes/names/private mode/time changed"},
        {"a second early", [](auto &t) { app::verification::setModified(t.copy(1), t.sourceTime - 1s); },
         "Batch bytes/names/private mode/time changed"},
        {"other bytes", [](auto &t) { app::verification::writeWholeFile(t.copy(0), "xxxxy"); },
         "Batch bytes/names/private mode/time changed"},
    };
    for (const auto &broken : cases) {
        TearDown();
        SetUp();
        broken.apply(*this);
        EXPECT_EQ(failure(), broken.sentence) << broken.fault;
    }
}

TEST_F(BatchFolderCheck, ATimeWithinASecondPasses)
{
    app::verification::setModified(copy(0), sourceTime + 900ms);
    app::verification::setModified(copy(1), sourceTime - 900ms);
    EXPECT_EQ(failure(), "");
}

} // namespace
