/*
 * Merging a staged download into an existing folder on the real file system: the two policies
 * and their counts, conflicts that move nothing, refused destinations, the folder or the given
 * path changed while the helper runs, links swapped in by a second process between the check
 * pass and the publishing pass, and the stage's removal by identity. Modes are read with stat and
 * once more with python3's os.lstat.
 */
#include "app/transfer/existing_folder_download.h"

#include "../../kit/kit_test_support.h"
#include "transfer_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using app::ExistingFolderDownload;
using kit::DownloadConflictPolicy;
using kit_test::namesIn;
using kit_test::profileErrorOf;
using kit_test::readFile;
using kit_test::writeFile;
using transfer_test::makeFile;
using transfer_test::makeFolder;
using transfer_test::modeOf;

const std::string ok = "(no error)";
const std::string inaccessible = "Choose an existing local folder you can access.";
const std::string stageChanged = "The staging folder changed before the download could be saved.";
const std::string folderChanged = "The selected folder moved or changed during the download.";

std::string conflict(const std::string &name)
{
    return "Cannot merge \u201c" + name +
           "\u201d. Check for a file, folder, link, or unsupported item with the same name.";
}

std::string summary(int replaced, int skipped)
{
    return "Transfer completed. " + std::to_string(replaced) + " replaced, " + std::to_string(skipped) +
           " skipped.";
}

// The modes as python3 sees them, "0o700" and the like, one per path.
std::vector<std::string> pythonModes(const std::vector<fs::path> &paths)
{
    std::string command = "/usr/bin/python3 -c 'import os, sys\nfor p in sys.argv[1:]: "
                          "print(oct(os.lstat(p).st_mode & 0o7777))'";
    for (const auto &path : paths)
        command += " '" + path.string() + "'";
    std::vector<std::string> modes;
    FILE *out = ::popen(command.c_str(), "r");
    char line[64];
    while (out && std::fgets(line, sizeof line, out))
        modes.emplace_back(line, std::strcspn(line, "\n"));
    if (out)
        ::pclose(out);
    return modes;
}

// Another process changes the tree, as a user or program would while the helper runs.
void secondProcess(const std::string &command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string quoted(const fs::path &path) { return "'" + path.string() + "'"; }

class ExistingFolderDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { makeFolder(destination(), 0755); }

    fs::path destination() const { return root_ / "dest"; }

    std::unique_ptr<ExistingFolderDownload>
    open(DownloadConflictPolicy policy = DownloadConflictPolicy::replace, const fs::path &path = {}) const
    {
        return std::make_unique<ExistingFolderDownload>((path.empty() ? destination() : path).string(),
                                                        policy);
    }

    // The payload folder the helper would have written, inside the stage.
    static fs::path payload(const ExistingFolderDownload &download)
    {
        const fs::path path = fs::path(download.stagingDirectory()) / "download";
        makeFolder(path);
        return path;
    }

    static std::string publish(ExistingFolderDownload &download,
                               const std::optional<std::string> &name = std::nullopt)
    {
        std::string result;
        const std::string error = profileErrorOf([&] {
            result = download.publish((fs::path(download.stagingDirectory()) / "download").string(), name);
        });
        return error == ok ? result : error;
    }

    kit_test::TemporaryFolder root_;
};

} // namespace

TEST_F(ExistingFolderDownloadTest, TheStageIsPrivateInsideTheFolder)
{
    const mode_t saved = ::umask(0277); // would leave the owner without write
    auto download = open();
    ::umask(saved);
    const fs::path stage = download->stagingDirectory();
    EXPECT_EQ(stage.parent_path(), fs::canonical(destination()));
    EXPECT_TRUE(std::regex_match(
        stage.filename().string(),
        std::regex(
            R"(\.tidewell-transfer-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12})")))
        << stage;
    EXPECT_EQ(modeOf(stage), 0700u);
    EXPECT_EQ(pythonModes({stage}), std::vector<std::string>{"0o700"});
    EXPECT_NO_THROW(download->checkReady());
    download.reset();
    EXPECT_TRUE(namesIn(destination()).empty()) << "the stage goes with the object";
}

TEST_F(ExistingFolderDownloadTest, MergesItemByItemUnderThePolicy)
{
    struct Case {
        DownloadConflictPolicy policy;
        std::string sentence;
        std::string sameContent;
    };
    const Case cases[] = {
        {DownloadConflictPolicy::replace, summary(1, 0), "new"},
        {DownloadConflictPolicy::skip, summary(0, 1), "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(kit::rawValue(c.policy)));
        fs::remove_all(destination());
        makeFolder(destination() / "shared", 0755);
        makeFile(destination() / "shared" / "same.txt", "old", 0644);
        makeFile(destination() / "shared" / "untouched.txt", "mine", 0644);

        auto download = open(c.policy);
        const fs::path staged = payload(*download);
        makeFolder(staged / "shared");
        makeFile(staged / "shared" / "same.txt", "new");
        makeFile(staged / "shared" / "added.txt", "added");
        makeFolder(staged / "shared" / "sub");
        makeFile(staged / "shared" / "sub" / "deep.txt", "deep");
        makeFolder(staged / "fresh");
        makeFile(staged / "fresh" / "f", "f");
        makeFile(staged / ".hidden", "h");

        EXPECT_EQ(publish(*download), c.sentence);
        EXPECT_EQ(readFile(destination() / "shared" / "same.txt"), c.sameContent);
        EXPECT_EQ(readFile(destination() / "shared" / "untouched.txt"), "mine");
        EXPECT_EQ(readFile(destination() / "shared" / "sub" / "deep.txt"), "deep");
        EXPECT_EQ(readFile(destination() / "fresh" / "f"), "f");
        EXPECT_EQ(readFile(destination() / ".hidden"), "h");

        const fs::path d = destination();
        const std::vector<fs::path> arrived{d / "shared" / "added.txt", d / "shared" / "sub", d / "fresh",
                                            d / ".hidden"};
        const std::vector<std::string> arrivedModes{"0o600", "0o700", "0o700", "0o600"};
        EXPECT_EQ(pythonModes(arrived), arrivedModes);
        EXPECT_EQ(modeOf(d / "shared"), 0755u) << "an existing folder keeps its mode";
        EXPECT_EQ(modeOf(d / "shared" / "untouched.txt"), 0644u);
        EXPECT_EQ(modeOf(d / "shared" / "same.txt"),
                  c.policy == DownloadConflictPolicy::replace ? 0600u : 0644u);

        download->removeStage();
        EXPECT_EQ(namesIn(d), (std::vector<std::string>{".hidden", "fresh", "shared"}));
    }
}

TEST_F(ExistingFolderDownloadTest, APayloadMergedUnderItsSourceName)
{
    makeFolder(destination() / "data", 0755);
    makeFile(destination() / "data" / "kept", "k");
    auto download = open(DownloadConflictPolicy::skip);
    const fs::path staged = payload(*download);
    makeFile(staged / "kept", "staged");
    makeFile(staged / "new", "n");
    EXPECT_EQ(publish(*download, "data"), summary(0, 1));
    EXPECT_EQ(readFile(destination() / "data" / "kept"), "k");
    EXPECT_EQ(readFile(destination() / "data" / "new"), "n");

    auto single = open();
    fs::remove(payload(*single));
    makeFile(fs::path(single->stagingDirectory()) / "download", "report");
    EXPECT_EQ(publish(*single, "report.txt"), summary(0, 0));
    EXPECT_EQ(readFile(destination() / "report.txt"), "report");
    EXPECT_EQ(profileErrorOf([&] { single->publish((root_ / "elsewhere").string(), "x"); }), stageChanged);
}

TEST_F(ExistingFolderDownloadTest, ConflictsMoveNothing)
{
    struct Case {
        const char *what;
        std::function<void(const fs::path &staged, const fs::path &destination)> layout;
        std::string sentence;
    };
    const Case cases[] = {
        {"a file over a folder",
         [](auto &s, auto &d) {
             makeFile(s / "b", "file");
             makeFolder(d / "b");
         },
         conflict("b")},
        {"a folder over a file",
         [](auto &s, auto &d) {
             makeFolder(s / "b");
             makeFile(d / "b", "file");
         },
         conflict("b")},
        {"a file over a link to a file",
         [](auto &s, auto &d) {
             makeFile(s / "b", "file");
             makeFile(d / "target", "t");
             fs::create_symlink(d / "target", d / "b");
         },
         conflict("b")},
        {"a folder over a link to a folder",
         [](auto &s, auto &d) {
             makeFolder(s / "b");
             makeFolder(d / "target");
             fs::create_directory_symlink(d / "target", d / "b");
         },
         conflict("b")},
        {"a file over a dangling link",
         [](auto &s, auto &d) {
             makeFile(s / "b", "file");
             fs::create_symlink(d / "nowhere", d / "b");
         },
         conflict("b")},
        {"a conflict deep inside a merged folder",
         [](auto &s, auto &d) {
             makeFolder(s / "b" / "c");
             makeFolder(d / "b");
             makeFile(d / "b" / "c", "file");
         },
         conflict("c")},
        {"a staged link", [](auto &s, auto &) { fs::create_symlink("/etc/hostname", s / "b"); },
         conflict("b")},
        {"a staged FIFO", [](auto &s, auto &) { ASSERT_EQ(::mkfifo((s / "b").c_str(), 0600), 0); },
         conflict("b")},
        {"the first of two conflicts in name order",
         [](auto &s, auto &d) {
             makeFile(s / "c", "file");
             makeFolder(d / "c");
             makeFile(s / "b", "file");
             makeFolder(d / "b");
         },
         conflict("b")},
        {"name order of the composed forms",
         [](auto &s, auto &d) {
             makeFile(s / "e\u0301", "file"); // U+00E9 once composed, after "f"
             makeFolder(d / "e\u0301");
             makeFile(s / "f", "file");
             makeFolder(d / "f");
         },
         conflict("f")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(destination());
        makeFolder(destination(), 0755);
        auto download = open();
        const fs::path staged = payload(*download);
        makeFile(staged / "a-first", "would be moved first");
        c.layout(staged, destination());
        std::vector<std::string> before = namesIn(destination());
        before.erase(
            std::remove(before.begin(), before.end(), fs::path(download->stagingDirectory()).filename()),
            before.end());

        EXPECT_EQ(publish(*download), c.sentence);
        download->removeStage();
        EXPECT_EQ(namesIn(destination()), before);
    }
}

TEST_F(ExistingFolderDownloadTest, AStagedItemNamedLikeTheStageIsAConflict)
{
    auto download = open();
    const std::string stageName = fs::path(download->stagingDirectory()).filename();
    makeFile(payload(*download) / stageName, "x");
    EXPECT_EQ(publish(*download), conflict(stageName));
    makeFile(fs::path(download->stagingDirectory()) / "one", "x");
    EXPECT_EQ(profileErrorOf([&] { download->publish(download->stagingDirectory() + "/one", stageName); }),
              conflict(stageName));
}

TEST_F(ExistingFolderDownloadTest, DestinationsThatAreNoAccessibleFolder)
{
    makeFile(root_ / "file", "x");
    fs::create_directory_symlink(destination(), root_ / "link");
    const fs::path refused[] = {root_ / "link", root_ / "link/", root_ / "file", root_ / "missing", ""};
    for (const fs::path &path : refused)
        EXPECT_EQ(
            profileErrorOf([&] { ExistingFolderDownload(path.string(), DownloadConflictPolicy::skip); }),
            inaccessible)
            << path;
    EXPECT_TRUE(namesIn(destination()).empty());
    EXPECT_EQ(profileErrorOf([&] {
                  ExistingFolderDownload((destination() / "").string(), DownloadConflictPolicy::skip);
              }),
              ok);

    // A path that is not UTF-8 counts as one that could not be read back.
    const fs::path latin1 = root_ / "caf\xe9";
    makeFolder(latin1);
    EXPECT_EQ(profileErrorOf([&] { ExistingFolderDownload(latin1.string(), DownloadConflictPolicy::skip); }),
              "Kestrune could not prepare the selected folder for this download. Check its permissions.");
    EXPECT_TRUE(namesIn(latin1).empty());
}

TEST_F(ExistingFolderDownloadTest, TheFolderRenamedWhileTheHelperRuns)
{
    auto download = open();
    makeFile(payload(*download) / "a", "a");
    const std::string stageName = fs::path(download->stagingDirectory()).filename();
    secondProcess("mv " + quoted(destination()) + " " + quoted(root_ / "moved"));

    EXPECT_EQ(profileErrorOf([&] { download->checkReady(); }), stageChanged);
    EXPECT_EQ(publish(*download), stageChanged);
    EXPECT_EQ(namesIn(root_ / "moved"), std::vector<std::string>{stageName}) << "nothing was merged";
    download->removeStage();
    EXPECT_TRUE(namesIn(root_ / "moved").empty()) << "the stage is removed at the folder's new place";
}

TEST_F(ExistingFolderDownloadTest, TheGivenPathComesToNameAnotherFolder)
{
    makeFolder(root_ / "real" / "dest");
    makeFolder(root_ / "other" / "dest");
    fs::create_directory_symlink(root_ / "real", root_ / "via");
    auto download = open(DownloadConflictPolicy::replace, root_ / "via" / "dest");
    EXPECT_EQ(fs::path(download->stagingDirectory()).parent_path(), fs::canonical(root_ / "real" / "dest"));
    makeFile(payload(*download) / "a", "a");
    EXPECT_NO_THROW(download->checkReady());

    secondProcess("ln -sfn " + quoted(root_ / "other") + " " + quoted(root_ / "via"));
    EXPECT_EQ(profileErrorOf([&] { download->checkReady(); }), folderChanged);
    EXPECT_EQ(publish(*download), folderChanged);
    EXPECT_TRUE(namesIn(root_ / "other" / "dest").empty());
    download->removeStage();
    EXPECT_TRUE(namesIn(root_ / "real" / "dest").empty());
}

TEST_F(ExistingFolderDownloadTest, LinksSwappedInBetweenThePassesLeadNowhere)
{
    struct Case {
        const char *what;
        std::string swapped; // "staged" or "existing": which side's "shared" becomes a link
        std::string sentence;
    };
    const Case cases[] = {
        {"the staged subfolder", "staged",
         "Part of the download was saved before publication stopped. " + conflict("shared")},
        {"the existing subfolder", "existing",
         "Part of the download was saved before publication stopped. " + conflict("shared")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_.path());
        fs::create_directories(root_.path());
        makeFolder(destination(), 0755);
        makeFolder(destination() / "shared");
        makeFolder(root_ / "outside");
        makeFile(root_ / "outside" / "private", "outside");

        auto download = open();
        const fs::path staged = payload(*download);
        makeFile(staged / "a-first", "saved before");
        makeFolder(staged / "shared" / "inner");
        makeFile(staged / "shared" / "inner" / "f", "staged");
        makeFile(staged / "shared" / "private", "staged");

        const fs::path side = c.swapped == "staged" ? staged : destination();
        download->setBetweenPasses([&] {
            secondProcess("mv " + quoted(side / "shared") + " " + quoted(root_ / "kept-aside") +
                          " && ln -s " + quoted(root_ / "outside") + " " + quoted(side / "shared"));
        });
        EXPECT_EQ(publish(*download), c.sentence);
        EXPECT_EQ(namesIn(root_ / "outside"), std::vector<std::string>{"private"});
        EXPECT_EQ(readFile(root_ / "outside" / "private"), "outside");
        EXPECT_EQ(readFile(destination() / "a-first"), "saved before");
        download->removeStage();
        EXPECT_EQ(namesIn(root_ / "outside"), std::vector<std::string>{"private"});
    }
}

TEST_F(ExistingFolderDownloadTest, TheStageIsRemovedOnlyWhileItIsTheOneMade)
{
    makeFolder(root_ / "outside");
    makeFile(root_ / "outside" / "keep", "k");
    struct Case {
        const char *what;
        std::function<void(const fs::path &stage)> swap;
    };
    const fs::path outside = root_ / "outside";
    const Case cases[] = {
        {"a link in its place",
         [&](auto &stage) {
             secondProcess("mv " + quoted(stage) + " " + quoted(root_ / "aside") + " && ln -s " +
                           quoted(outside) + " " + quoted(stage));
         }},
        {"another folder in its place",
         [&](auto &stage) {
             secondProcess("mv " + quoted(stage) + " " + quoted(root_ / "aside") + " && mkdir " +
                           quoted(stage) + " && touch " + quoted(stage / "theirs"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_ / "aside");
        auto download = open();
        const fs::path stage = download->stagingDirectory();
        makeFile(payload(*download) / "f", "x");
        c.swap(stage);
        download->removeStage();
        download.reset();
        EXPECT_TRUE(fs::exists(fs::symlink_status(stage))) << "what took the stage's place stays";
        EXPECT_EQ(namesIn(outside), std::vector<std::string>{"keep"});
        EXPECT_EQ(readFile(root_ / "aside" / "download" / "f"), "x");
        fs::remove_all(stage);
    }
}
