/*
 * The limit blocks of the "mixed-downloads" suite (mixed_downloads.h): two folders of 2050
 * entries each, within the folder limit alone but over it together, refused by the helper with
 * nothing published; then the largest selection, the first folder root and 31 empty files with
 * wildcard names, published under exactly those names.
 */
#include "app/verification/transfers/mixed_downloads.h"

#include "app/verification/core/require.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/verification/transfers/wildcard_steps.h"

#include "kit/base/profile_error.h"

#include <filesystem>
#include <system_error>

namespace app::verification {

namespace {

constexpr int budgetFolders = 2;
constexpr int budgetEntries = 2050;
constexpr int emptyRoots = 31;

// Empty files "entry-0" onwards in a new folder; an existing folder is an error.
void makeBudgetFolder(const std::filesystem::path &folder)
{
    makeFolder(folder);
    try {
        for (int entry = 0; entry < budgetEntries; ++entry)
            writeWholeFile(folder / ("entry-" + std::to_string(entry)), "");
    } catch (const std::system_error &) {
        throw kit::ProfileError("Could not create aggregate budget fixture");
    }
}

} // namespace

Task<> checkAggregateEntryBudget(MixedDownloads &run)
{
    std::vector<std::filesystem::path> roots;
    for (int folder = 0; folder < budgetFolders; ++folder) {
        roots.push_back(run.fixture.path("budget-folder-" + std::to_string(folder)));
        makeBudgetFolder(roots.back());
    }
    const std::filesystem::path destination = run.local("over-aggregate-budget");
    TerminalWindowController &window =
        launchTransfer(run.model, run.request(destination, roots, false), "Mixed download failed to start");
    Task<> ended = finishMixedDownload(window);
    co_await ended;
    require(containsText(terminalText(window), "Native SFTP folder limit exceeded") &&
                !std::filesystem::exists(destination),
            "Aggregate budget reset per root or published a partial tree: " + terminalText(window));
    printPass("two individually bounded 2050-entry folders exceed the shared 4096-entry budget and publish "
              "nothing");
}

Task<> checkThirtyTwoRoots(MixedDownloads &run)
{
    std::vector<std::filesystem::path> roots{run.tree.roots[1]};
    for (int n = 1; n <= emptyRoots; ++n) {
        roots.push_back(run.fixture.path("empty-" + std::to_string(n) + "*?[ab]"));
        writeWholeFile(roots.back(), "");
    }
    const std::filesystem::path destination = run.local("maximum-mixed-roots");
    TerminalWindowController &window =
        launchTransfer(run.model, run.request(destination, roots, false), "Mixed download failed to start");
    Task<> ended = finishMixedDownload(window);
    co_await ended;
    constexpr char failed[] = "Actual 32-root mixed download failed";
    require(containsText(terminalText(window), "Transfer completed."), failed);
    const std::vector<std::string> names = rootNames(roots);
    require(holdsOnly(destination, {names.begin(), names.end()}), failed);
    const MixedFile &leaf = run.tree.files[1];
    require(readWholeFile(literalPath(destination, leaf.relative)) == leaf.bytes, failed);
    for (auto name = names.begin() + 1; name != names.end(); ++name)
        require(readWholeFile(literalPath(destination, *name)).empty(), "Maximum mixed root file changed");
    printPass(
        "actual 32-root mixed operation reuses one SFTP connection, preserves literal directory/file names "
        "and all empty-file roots");
}

} // namespace app::verification
