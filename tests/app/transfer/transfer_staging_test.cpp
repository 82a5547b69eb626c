/*
 * A download's private stage on the real file system: where it is made and how private, what
 * publication makes of whatever the helper left (modes, links, special files, names with
 * controls, the entry and depth limits), the destination left alone by every refusal, the file
 * replaced in one step, a merge through the stage, and the stage gone on every way out and only
 * while it is the one made.
 */
#include "app/transfer/transfer_staging.h"

#include "../../kit/kit_test_support.h"
#include "transfer_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using app::TransferStaging;
using kit::DownloadConflictPolicy;
using kit_test::namesIn;
using kit_test::readFile;
using kit_test::writeFile;
using transfer_test::makeFile;
using transfer_test::makeFolder;
using transfer_test::modeOf;

const std::string noFolder = "The transfer did not produce a folder. The destination is unchanged.";
const std::string noFile = "The transfer did not produce a regular file. The destination is unchanged.";
const std::string tooLarge = "The downloaded folder exceeds 4096 entries or 64 levels.";
const std::string tooWide = "The downloaded folder exceeds 4096 entries.";
const std::string controls = "The downloaded folder contains unsupported filename controls.";
const std::string unsupported =
    "The downloaded folder contains an unsupported file type. Existing destinations are preserved.";
const std::string folderNotSaved =
    "The downloaded folder could not be saved under that new name. Existing destinations are preserved.";

ino_t inodeOf(const fs::path &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// The finish's result: its sentence, its error's text, or "(nothing)".
std::string finished(TransferStaging &staging, bool success = true)
{
    try {
        return staging.finish(success).value_or("(nothing)");
    } catch (const std::exception &error) {
        return error.what();
    }
}

class TransferStagingTest : public ::testing::Test {
protected:
    fs::path folder() const { return root_.path(); }
    fs::path destination() const { return root_ / "result"; }

    std::unique_ptr<TransferStaging> stage(bool isDirectory,
                                           std::optional<DownloadConflictPolicy> policy = std::nullopt,
                                           std::optional<std::string> sourceName = std::nullopt,
                                           const fs::path &to = {}) const
    {
        return std::make_unique<TransferStaging>(to.empty() ? destination() : to, isDirectory, policy,
                                                 std::move(sourceName));
    }

    // Nothing is left but what the test itself put there.
    void expectOnly(const std::vector<std::string> &names) const { EXPECT_EQ(namesIn(folder()), names); }

    kit_test::TemporaryFolder root_;
};

} // namespace

TEST_F(TransferStagingTest, TheStageIsPrivateBesideTheDestinationAndGoesWithTheObject)
{
    const mode_t saved = ::umask(0277); // would leave the owner without write
    auto staging = stage(false);
    ::umask(saved);
    const fs::path stageFolder = staging->directory();
    EXPECT_EQ(stageFolder.parent_path(), folder());
    EXPECT_TRUE(std::regex_match(
        stageFolder.filename().string(),
        std::regex(
            R"(\.tidewell-transfer-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12})")))
        << stageFolder;
    EXPECT_EQ(modeOf(stageFolder), 0700u);
    EXPECT_EQ(staging->payload(), (stageFolder / "download").string());
    EXPECT_TRUE(namesIn(stageFolder).empty());
    EXPECT_EQ(staging->merge(), nullptr);
    staging.reset();
    expectOnly({});
}

TEST_F(TransferStagingTest, AMissingParentIsTheSystemsErrorAndMakesNothing)
{
    try {
        stage(false, std::nullopt, std::nullopt, folder() / "missing" / "file");
        FAIL() << "made a stage in a missing folder";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    expectOnly({});
}

TEST_F(TransferStagingTest, APublishedTreeIsPrivateWhateverModesTheHelperLeft)
{
    auto staging = stage(true);
    const fs::path payload = staging->payload();
    makeFolder(payload / "open", 0777);
    makeFile(payload / "open" / "shared.txt", "s", 0666);
    makeFile(payload / "unreadable", "u", 0000);
    makeFolder(payload / "closed" / "inner", 0755);
    makeFile(payload / "closed" / "inner" / "deep", "d", 0200);
    ASSERT_EQ(::chmod((payload / "closed").c_str(), 0300), 0); // not even listable
    ASSERT_EQ(::chmod(payload.c_str(), 0555), 0);

    EXPECT_EQ(finished(*staging), "(nothing)");
    const fs::path d = destination();
    for (const fs::path &each : {d, d / "open", d / "closed", d / "closed" / "inner"})
        EXPECT_EQ(modeOf(each), 0700u) << each;
    for (const fs::path &each :
         {d / "open" / "shared.txt", d / "unreadable", d / "closed" / "inner" / "deep"})
        EXPECT_EQ(modeOf(each), 0600u) << each;
    EXPECT_EQ(readFile(d / "closed" / "inner" / "deep"), "d");
    expectOnly({"result"});
}

TEST_F(TransferStagingTest, AFileReplacesAnExistingDestinationInOneStep)
{
    makeFile(destination(), "old");
    auto staging = stage(false);
    makeFile(staging->payload(), "new", 0755);
    const ino_t staged = inodeOf(staging->payload());

    EXPECT_EQ(finished(*staging), "(nothing)");
    EXPECT_EQ(readFile(destination()), "new");
    EXPECT_EQ(inodeOf(destination()), staged) << "renamed into place, not copied";
    EXPECT_EQ(modeOf(destination()), 0600u);
    expectOnly({"result"});
}

TEST_F(TransferStagingTest, EveryRefusalLeavesTheDestinationAsItWasAndTheStageGone)
{
    struct Case {
        const char *name;
        bool isDirectory;
        std::function<void(const fs::path &payload)> helperLeft;
        std::string sentence;
    };
    const std::string missing = std::string(": ") + std::strerror(ENOENT);
    const Case cases[] = {
        {"no payload, file", false, [](const fs::path &) {}, missing},
        {"no payload, folder", true, [](const fs::path &) {}, missing},
        {"a link to a file", false,
         [this](const fs::path &p) {
             makeFile(folder() / "elsewhere", "x");
             fs::create_symlink(folder() / "elsewhere", p);
         },
         noFile},
        {"a link to a folder", true,
         [this](const fs::path &p) {
             makeFolder(folder() / "elsewhere");
             fs::create_directory_symlink(folder() / "elsewhere", p);
         },
         noFolder},
        {"a folder for a file", false, [](const fs::path &p) { makeFolder(p); }, noFile},
        {"a file for a folder", true, [](const fs::path &p) { makeFile(p, "f"); }, noFolder},
        {"a line feed in a name", true,
         [](const fs::path &p) {
             makeFolder(p);
             makeFile(p / "a\nb", "x");
         },
         controls},
        {"a tab in a nested name", true,
         [](const fs::path &p) {
             makeFolder(p / "sub");
             makeFile(p / "sub" / "a\tb", "x");
         },
         controls},
        {"a format character", true, [](const fs::path &p) { makeFolder(p / "a\u200Db"); }, controls},
        {"a link inside", true,
         [](const fs::path &p) {
             makeFolder(p);
             fs::create_symlink("/etc/passwd", p / "l");
         },
         unsupported},
        {"a pipe inside", true,
         [](const fs::path &p) {
             makeFolder(p);
             ASSERT_EQ(::mkfifo((p / "f").c_str(), 0600), 0);
         },
         unsupported},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeFile(folder() / "mine", "mine");
        auto staging = stage(c.isDirectory);
        c.helperLeft(staging->payload());
        const std::string result = finished(*staging);
        if (c.sentence == missing)
            EXPECT_TRUE(result.ends_with(missing)) << result;
        else
            EXPECT_EQ(result, c.sentence);
        EXPECT_FALSE(fs::exists(fs::symlink_status(destination())));
        EXPECT_FALSE(fs::exists(staging->directory()));
        EXPECT_EQ(readFile(folder() / "mine"), "mine");
        fs::remove(folder() / "elsewhere");
        expectOnly({"mine"});
    }
}

TEST_F(TransferStagingTest, AFolderDestinationThatAppearedMeanwhileIsRefusedAndUntouched)
{
    auto staging = stage(true);
    const fs::path payload = staging->payload();
    makeFolder(payload);
    makeFile(payload / "new", "new");
    makeFolder(destination());
    makeFile(destination() / "theirs", "theirs", 0644);

    EXPECT_EQ(finished(*staging), folderNotSaved);
    EXPECT_EQ(namesIn(destination()), std::vector<std::string>{"theirs"});
    EXPECT_EQ(modeOf(destination() / "theirs"), 0644u);
    expectOnly({"result"});
}

TEST_F(TransferStagingTest, TheEntryAndDepthLimitsCountThePayloadFolder)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &payload)> helperLeft;
        std::string sentence;
    };
    const auto files = [](int count) {
        return [count](const fs::path &p) {
            makeFolder(p);
            for (int i = 0; i < count; ++i)
                writeFile(p / std::to_string(i), "");
        };
    };
    // The count is the whole tree's, not one folder's: two folders and their files.
    const auto twoFolders = [](int first, int second) {
        return [first, second](const fs::path &p) {
            for (const auto &[name, count] : {std::pair{"a", first}, std::pair{"b", second}}) {
                makeFolder(p / name);
                for (int i = 0; i < count; ++i)
                    writeFile(p / name / std::to_string(i), "");
            }
        };
    };
    // A file, or with `folder` an empty folder, that many levels below the payload.
    const auto chain = [](int levels, bool folder = false) {
        return [levels, folder](const fs::path &p) {
            fs::path at = p;
            for (int i = 1; i < levels; ++i)
                at /= "d";
            fs::create_directories(folder ? at / "d" : at);
            if (!folder)
                writeFile(at / "f", "deep");
        };
    };
    const Case cases[] = {
        {"4096 entries", files(4095), "(nothing)"},
        {"4097 entries", files(4096), tooWide},
        {"4096 entries in two folders", twoFolders(2046, 2047), "(nothing)"},
        {"4097 entries in two folders", twoFolders(2047, 2047), tooWide},
        {"a file 64 levels down", chain(64), "(nothing)"},
        {"a file 65 levels down", chain(65), tooLarge},
        {"an empty folder 64 levels down", chain(64, true), "(nothing)"},
        {"an empty folder 65 levels down", chain(65, true), tooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(destination());
        auto staging = stage(true);
        c.helperLeft(staging->payload());
        EXPECT_EQ(finished(*staging), c.sentence);
        EXPECT_EQ(fs::exists(destination()), c.sentence == "(nothing)");
        expectOnly(c.sentence == "(nothing)" ? std::vector<std::string>{"result"}
                                             : std::vector<std::string>{});
    }
}

TEST_F(TransferStagingTest, AFailedFinishDeletesTheStageAndCanBeRepeated)
{
    makeFile(destination(), "old");
    auto staging = stage(false);
    makeFile(staging->payload(), "partial");
    EXPECT_EQ(finished(*staging, false), "(nothing)");
    EXPECT_EQ(finished(*staging, false), "(nothing)");
    EXPECT_EQ(readFile(destination()), "old");
    expectOnly({"result"});
}

TEST_F(TransferStagingTest, AFolderSwappedInUnderTheStagesNameIsNeverDeleted)
{
    auto staging = stage(false);
    const fs::path stageFolder = staging->directory();
    fs::rename(stageFolder, folder() / "moved");
    makeFolder(stageFolder);
    makeFile(stageFolder / "download", "not ours");

    EXPECT_EQ(finished(*staging), std::string(staging->payload()) + ": " + std::strerror(ESTALE));
    staging.reset();
    EXPECT_EQ(readFile(stageFolder / "download"), "not ours");
}

TEST_F(TransferStagingTest, ABatchPayloadFolderIsEmptyAndPrivate)
{
    auto staging = stage(true);
    const mode_t saved = ::umask(0277);
    staging->createPayloadFolder();
    ::umask(saved);
    EXPECT_EQ(modeOf(staging->payload()), 0700u);
    EXPECT_TRUE(namesIn(fs::path(staging->payload())).empty());
}

TEST_F(TransferStagingTest, AMergeGoesThroughTheChosenFolderAndReturnsItsSummary)
{
    makeFolder(destination());
    makeFile(destination() / "report", "old", 0644);
    auto staging = stage(false, DownloadConflictPolicy::replace, "report");
    ASSERT_NE(staging->merge(), nullptr);
    EXPECT_EQ(fs::path(staging->directory()).parent_path(), destination());
    makeFile(staging->payload(), "new", 0444);

    EXPECT_EQ(finished(*staging), "Transfer completed. 1 replaced, 0 skipped.");
    EXPECT_EQ(readFile(destination() / "report"), "new");
    EXPECT_EQ(modeOf(destination() / "report"), 0600u);
    EXPECT_EQ(namesIn(destination()), std::vector<std::string>{"report"});
}
