/*
 * The limit phases of the "directory-downloads" suite (directory_downloads.h): remote folders one
 * step past the limits (65 levels, 4097 entries) or holding a FIFO no one writes, refused by the
 * helper before anything is published; and stages driven directly, whose publication must not
 * replace a destination that appeared meanwhile, follow a staged link or publish a control name.
 */
#include "app/verification/transfers/directory_downloads.h"

#include "app/application/app_model.h"
#include "app/transfer/transfer_staging.h"
#include "app/verification/core/require.h"
#include "app/verification/transfers/transfer_cleanup.h"
#include "app/verification/transfers/transfer_files.h"
#include "app/verification/transfers/transfer_runs.h"
#include "app/window/terminal_window_controller.h"

#include "kit/files/posix_file.h"

#include <sys/stat.h>

#include <array>

namespace app::verification {

namespace {

constexpr int deepLevels = 65;
constexpr int wideEntries = 4097;
constexpr std::string_view preserved = "PRESERVE";

struct BoundedCase {
    const char *name;
    const char *folder;
    const char *diagnostic;
};

constexpr std::array<BoundedCase, 3> boundedCases{{
    {"deep", "native-deep", "64 directory levels"},
    {"wide", "native-wide", "4096 entries"},
    {"special", "native-special", "regular files and folders"},
}};

void makeBoundedTrees(const DirectoryDownloads &run)
{
    std::filesystem::path deep = run.fixture.path("native-deep");
    for (int level = 0; level < deepLevels; ++level)
        deep /= "d";
    kit::posix::createFolders(deep);
    const std::filesystem::path wide = run.fixture.path("native-wide");
    makeFolder(wide);
    for (int i = 0; i < wideEntries; ++i)
        writeWholeFile(wide / ("e" + std::to_string(i)), "");
    const std::filesystem::path special = run.fixture.path("native-special");
    makeFolder(special);
    require(::mkfifo((special / "fifo").c_str(), 0600) == 0, "Unable to create private remote FIFO");
}

bool absent(const std::filesystem::path &path) { return probeFile(path).kind == FileKind::missing; }

// A stage of its own for `destination`, its payload a folder the caller fills.
std::unique_ptr<TransferStaging> folderStage(const std::filesystem::path &destination)
{
    auto stage = std::make_unique<TransferStaging>(destination, true, std::nullopt, std::nullopt);
    stage->createPayloadFolder();
    return stage;
}

// Whether publishing the stage was refused; the refusal itself is not the point.
bool publicationRefused(TransferStaging &stage)
{
    try {
        stage.finish(true);
    } catch (const std::exception &) {
        return true;
    }
    return false;
}

} // namespace

Task<> checkDirectoryBounds(DirectoryDownloads &run)
{
    makeBoundedTrees(run);
    for (const BoundedCase &bounded : boundedCases) {
        const std::string destination = std::string(bounded.name) + "-download";
        TerminalWindowController &window =
            launchTransfer(run.model, run.download(destination, run.fixture.path(bounded.folder)),
                           "Bounded directory case did not launch");
        Task<> ended = finishDirectoryDownload(window, true);
        co_await ended;
        require(absent(run.local(destination)) && containsText(eventLogText(window), bounded.diagnostic) &&
                    containsText(terminalText(window), "Transfer failed"),
                "Directory bound/type failed to reject and preserve destination: " +
                    std::string(bounded.diagnostic));
    }
    printPass("actual 65-level/4097-file/FIFO remote folders fail with bounded native diagnostics before "
              "publication; no FIFO read blocking");
}

void checkCommitRace(DirectoryDownloads &run, const std::string &probe)
{
    const std::filesystem::path raced = run.local("race-target");
    {
        std::unique_ptr<TransferStaging> stage = folderStage(raced);
        makeFolder(raced);
        writeWholeFile(raced / "sentinel", preserved);
        require(publicationRefused(*stage) && readWholeFile(raced / "sentinel") == preserved,
                "Exclusive directory commit replaced a raced destination");
    }
    const std::filesystem::path outside = run.local("outside-sentinel");
    writeWholeFile(outside, preserved);
    const std::array<std::pair<const char *, std::string>, 2> staged{{
        {"link-target", "escape"},
        {"control-target", "control\x1bname"},
    }};
    for (const auto &[destination, entry] : staged) {
        std::unique_ptr<TransferStaging> stage = folderStage(run.local(destination));
        const std::filesystem::path inside = std::filesystem::path(stage->payload()) / entry;
        if (entry == "escape")
            std::filesystem::create_symlink(outside, inside);
        else
            writeWholeFile(inside, "");
        require(publicationRefused(*stage) && absent(run.local(destination)) &&
                    readWholeFile(outside) == preserved,
                "Directory commit followed links or accepted filename controls");
    }
    require(noStagingLeft(run.fixture.dataFolder) && noPersistentTrust(run.model) &&
                readWholeFile(run.fixture.path(remoteFolderName) / probePath) == probe,
            "Folder staging/trust/source cleanup failed");
    printPass(
        "raced destination stays intact; staged link/control names reject without following or publishing; "
        "all private staging removed and source/trust unchanged");
}

} // namespace app::verification
