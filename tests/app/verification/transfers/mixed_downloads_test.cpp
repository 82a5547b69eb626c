/*
 * The mixed-download frame: which blocks a phase runs, and the check of a published
 * destination against its exact names, modes, bytes and times.
 */
#include "app/verification/transfers/mixed_downloads.h"
#include "app/verification/transfers/transfer_files.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using app::verification::MixedBlock;

TEST(MixedDownloadPhases, ExactNamesChooseTheBlocks)
{
    using enum MixedBlock;
    const std::vector<MixedBlock> other{cancel, closing};
    const struct {
        const char *phase;
        std::vector<MixedBlock> blocks;
    } cases[] = {
        {"all", {publication, laterRoots, entryBudget, maximum, cancel, closing}},
        {"limits", {entryBudget, maximum, cancel, closing}},
        {"maximum", {maximum, cancel, closing}},
        {"layout", {closing}},
        {"", other},
        {"x", other},
        {"ALL", other},
        {"cancel", other},
    };
    for (const auto &item : cases)
        EXPECT_EQ(app::verification::mixedDownloadBlocks(item.phase), item.blocks)
            << '"' << item.phase << '"';
}

class MixedDestinationCheck : public ::testing::Test {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/mixed-verify-XXXXXX";
        root = ::mkdtemp(pattern);
        std::filesystem::create_directory(root / "remote");
        tree = app::verification::mixedTree(root / "remote", " \u03ba");
        app::verification::makeMixedTree(tree);
        destination = root / "published";
        std::filesystem::copy(root / "remote", destination, std::filesystem::copy_options::recursive);
        for (const auto &entry : std::filesystem::recursive_directory_iterator(destination)) {
            ::chmod(entry.path().c_str(), entry.is_directory() ? 0700 : 0600);
            if (!entry.is_directory())
                app::verification::setModified(entry.path(), tree.time);
        }
        ::chmod(destination.c_str(), 0700);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::string failure()
    {
        try {
            app::verification::verifyMixedDownload(tree, destination);
        } catch (const kit::ProfileError &error) {
            return error.message();
        }
        return "";
    }
    std::filesystem::path copy(std::size_t file) const { return destination / tree.files[file].relative; }

    std::filesystem::path root, destination;
    app::verification::MixedTree tree;
};

TEST_F(MixedDestinationCheck, NamesModesBytesAndTimesAreExact)
{
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(std::filesystem::file_size(copy(3)), 0u);
    constexpr char container[] = "Mixed container modes/root names changed";
    constexpr char files[] = "Mixed bytes/names/file times/source changed";
    constexpr char folders[] = "Mixed directory publication lost private mode";
    const struct {
        const char *fault;
        std::function<void(MixedDestinationCheck &)> apply;
        const char *sentence;
    } cases[] = {
        {"container 0755", [](auto &t) { ::chmod(t.destination.c_str(), 0755); }, container},
        {"a fourth root", [](auto &t) { app::verification::writeWholeFile(t.destination / "extra", ""); },
         container},
        {"file 0644", [](auto &t) { ::chmod(t.copy(1).c_str(), 0644); }, files},
        {"a second late", [](auto &t) { app::verification::setModified(t.copy(0), t.tree.time + 1s); },
         files},
        {"other bytes", [](auto &t) { app::verification::writeWholeFile(t.copy(2), "HIDDEX"); }, files},
        {"source changed", [](auto &t) { app::verification::writeWholeFile(t.tree.files[3].source, "x"); },
         files},
        {"nested folder 0755", [](auto &t) { ::chmod(t.copy(1).parent_path().c_str(), 0755); }, folders},
        {"empty folder 0755",
         [](auto &t) {
             ::chmod((t.destination / t.tree.roots[2].filename() / "empty-dir*?[]").c_str(), 0755);
         },
         folders},
    };
    for (const auto &broken : cases) {
        TearDown();
        SetUp();
        broken.apply(*this);
        EXPECT_EQ(failure(), broken.sentence) << broken.fault;
    }
}

TEST_F(MixedDestinationCheck, NamesAreTakenLiterally)
{
    const std::vector<std::string> names = app::verification::folderEntries(root / "remote");
    for (const char *expected :
         {"file*?[ab]\\ \u03ba", "first-folder*?[ab]\\ \u03ba", "second-folder*?[ab]\\ \u03ba"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // The tree made again over itself is no error and writes the times anew.
    app::verification::setModified(tree.files[0].source, tree.time + 5s);
    app::verification::makeMixedTree(tree);
    EXPECT_EQ(app::verification::probeFile(tree.files[0].source).modified, tree.time);
}

} // namespace
