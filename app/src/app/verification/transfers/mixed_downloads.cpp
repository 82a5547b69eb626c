/*
 * The "mixed-downloads" suite's frame (mixed_downloads.h): its fixture step, source tree, form
 * set-up, phase table and entry, and the request, finish wait and check its blocks share. The
 * tree lies in the fixture folder, which the loopback server serves at the same paths.
 */
#include "app/verification/transfers/mixed_downloads.h"

#include "app/application/app_model.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/fixture_constants.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/transfers/loopback_profile.h"
#include "app/verification/transfers/transfer_bytes.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/verification/transfers/wildcard_steps.h"

#include "kit/files/posix_file.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

const FixtureRule mixedFixture{
    kHostKeysFixturePrefix,
    {FixtureKey::privateKeyPath},
    {FixturePathCheck::key, FixturePathCheck::dataFolder},
    false,
    "Missing private mixed-download fixture",
    "Mixed downloads require private fixtures",
};

// Each root name holds one backslash; the space before κ is a plain one.
constexpr char rootTail[] = " \u03ba";
constexpr char nestedFolder[] = "nested*?[]\\";
constexpr char leafFile[] = "nested*?[]\\/leaf \u03ba.bin";
constexpr char hiddenFile[] = ".hidden*?[]";
constexpr char emptyFolder[] = "empty-dir*?[]";
constexpr char emptyHidden[] = ".empty*?[]";
constexpr char mixedDestination[] = "new-mixed*?[]\\ \u03ba";
constexpr std::chrono::seconds treeTime{1600000000};
constexpr std::size_t patternSize = 131073;
constexpr auto formSettles = 50ms;

constexpr char containerChanged[] = "Mixed container modes/root names changed";
constexpr char filesChanged[] = "Mixed bytes/names/file times/source changed";

std::string rootName(const std::filesystem::path &root) { return root.filename().native(); }

std::string phaseFromEnvironment()
{
    const char *value = std::getenv("APP_MIXED_DOWNLOAD_PHASE");
    return value ? value : "all";
}

void checkFile(const MixedFile &file, const std::filesystem::path &destination,
               std::chrono::sys_time<std::chrono::nanoseconds> time)
{
    const std::filesystem::path copy = literalPath(destination, file.relative);
    const FileProbe probe = probeFile(copy);
    require(probe.kind == FileKind::regular, filesChanged);
    const auto apart = probe.modified > time ? probe.modified - time : time - probe.modified;
    require(readWholeFile(copy) == file.bytes && probe.mode == 0600 && apart < 1s &&
                readWholeFile(file.source) == file.bytes,
            filesChanged);
}

void fillForm(MixedDownloads &run)
{
    FileTransferModel &form = run.transfers->model();
    std::string lines;
    for (const std::filesystem::path &root : run.tree.roots)
        lines += (lines.empty() ? "" : "\n") + root.native();
    form.setRecursive(true);
    form.setBatchDownload(true);
    form.setRemotePath(lines);
    form.setLocalFile(run.destination);
    form.setPreserveFileTimes(true);
}

Task<> runBlock(MixedDownloads &run, MixedBlock block, const std::string &directory)
{
    switch (block) {
    case MixedBlock::publication: return checkMixedPublicationAndRestart(run, directory);
    case MixedBlock::laterRoots: return checkLaterUnsupportedRoots(run);
    case MixedBlock::entryBudget: return checkAggregateEntryBudget(run);
    case MixedBlock::maximum: return checkThirtyTwoRoots(run);
    case MixedBlock::cancel: return checkObservedMixedCancel(run);
    case MixedBlock::closing: return checkSingleSelectionAndClose(run, directory);
    }
    throw std::logic_error("unknown mixed-download block");
}

Task<> runMixedDownloads(AppModel &model, std::string directory)
{
    const TransferFixture fixture = readTransferFixture(mixedFixture, model);
    const std::string phase = phaseFromEnvironment();
    printLine("MIXED DOWNLOAD PHASE " + phase);
    MixedDownloads run{.model = model,
                       .fixture = fixture,
                       .profile = loopbackProfile(fixture),
                       .tree = mixedTree(fixture.folder, rootTail),
                       .destination = literalPath(fixture.dataFolder, mixedDestination),
                       .transfers = nullptr};
    makeMixedTree(run.tree);
    run.transfers = &showTransferForm(model, run.profile, "Missing mixed-download setup");
    run.transfers->model().setDirection(kit::TransferDirection::download);
    Task<> settled = sleepFor(formSettles);
    co_await settled;
    fillForm(run);
    makeSnapshotFolder(directory);
    for (const MixedBlock block : mixedDownloadBlocks(phase)) {
        Task<> ran = runBlock(run, block, directory);
        co_await ran;
    }
    model.disconnectAll();
}

} // namespace

std::vector<MixedBlock> mixedDownloadBlocks(std::string_view phase)
{
    std::vector<MixedBlock> blocks;
    if (phase == "all")
        blocks = {MixedBlock::publication, MixedBlock::laterRoots};
    if (phase == "all" || phase == "limits")
        blocks.push_back(MixedBlock::entryBudget);
    if (phase == "all" || phase == "limits" || phase == "maximum")
        blocks.push_back(MixedBlock::maximum);
    if (phase != "layout")
        blocks.push_back(MixedBlock::cancel);
    blocks.push_back(MixedBlock::closing);
    return blocks;
}

MixedTree mixedTree(const std::filesystem::path &folder, std::string_view tail)
{
    const std::filesystem::path file = literalPath(folder, "file*?[ab]\\" + std::string(tail));
    const std::filesystem::path first = literalPath(folder, "first-folder*?[ab]\\" + std::string(tail));
    const std::filesystem::path second = literalPath(folder, "second-folder*?[ab]\\" + std::string(tail));
    const std::string pattern = bytePattern(patternSize);
    const std::string firstName = rootName(first) + "/";
    return {
        .roots = {file, first, second},
        .files = {{{file, rootName(file), pattern},
                   {literalPath(first, leafFile), firstName + leafFile, pattern},
                   {literalPath(first, hiddenFile), firstName + hiddenFile, "HIDDEN"},
                   {literalPath(second, emptyHidden), rootName(second) + "/" + emptyHidden, ""}}},
        .time = std::chrono::sys_time<std::chrono::nanoseconds>(treeTime),
    };
}

void makeMixedTree(const MixedTree &tree)
{
    kit::posix::createFolders(literalPath(tree.roots[1], nestedFolder));
    kit::posix::createFolders(literalPath(tree.roots[2], emptyFolder));
    for (const MixedFile &file : tree.files) {
        writeWholeFile(file.source, file.bytes);
        setModified(file.source, tree.time);
    }
}

void verifyMixedDownload(const MixedTree &tree, const std::filesystem::path &destination)
{
    std::vector<std::string> names = rootNames(tree.roots);
    std::sort(names.begin(), names.end());
    const FileProbe container = probeFile(destination);
    require(container.kind == FileKind::folder && container.mode == 0700 &&
                folderEntries(destination) == names,
            containerChanged);
    for (const MixedFile &file : tree.files)
        checkFile(file, destination, tree.time);
    const std::string first = rootName(tree.roots[1]);
    const std::string second = rootName(tree.roots[2]);
    for (const std::string &folder :
         {first, first + "/" + nestedFolder, second, second + "/" + emptyFolder}) {
        const FileProbe probe = probeFile(literalPath(destination, folder));
        require(probe.kind == FileKind::folder && probe.mode == 0700,
                "Mixed directory publication lost private mode");
    }
}

std::vector<std::string> rootNames(std::span<const std::filesystem::path> roots)
{
    std::vector<std::string> names;
    for (const std::filesystem::path &root : roots)
        names.push_back(rootName(root));
    return names;
}

void requireMixedSources(const MixedTree &tree, std::string_view changed)
{
    for (const MixedFile &file : tree.files)
        require(readWholeFile(file.source) == file.bytes, changed);
}

std::filesystem::path MixedDownloads::local(std::string_view name) const
{
    return literalPath(fixture.dataFolder, name);
}

kit::FileTransferRequest MixedDownloads::request(const std::filesystem::path &destination,
                                                 const std::vector<std::filesystem::path> &sources,
                                                 bool preserve) const
{
    kit::FileTransferRequest request{profile, kit::TransferDirection::download, destination,
                                     sources.front().native()};
    request.recursive = true;
    request.preserveFileTimes = preserve;
    for (auto source = sources.begin() + 1; source != sources.end(); ++source)
        request.additionalRemotePaths.push_back(source->native());
    return request;
}

Task<> finishMixedDownload(TerminalWindowController &window)
{
    TransferWait wait;
    wait.rounds = {3000, 20ms};
    wait.timeout = "Mixed download did not finish";
    wait.rereadSession = true;
    wait.stopOnTimeout = true;
    wait.settle = 0ms;
    Task<> ended = waitForTransferEnd(window, std::move(wait));
    co_await ended;
}

Task<> mixedDownloadSnapshots(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = runMixedDownloads(model, directory);
    co_await concludeSnapshotScenario(model, std::move(scenario), "SNAPSHOT done " + directory);
}

} // namespace app::verification
