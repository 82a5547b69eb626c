/*
 * The "mixed-downloads" suite: one download carrying a file and two folders whose names hold
 * wildcards, brackets, a backslash and "κ", taken literally and published privately. This is its
 * frame: the source tree, the phase table (APP_MIXED_DOWNLOAD_PHASE, absent meaning "all"), the
 * mixed request, the finish wait and the check of a published destination. Its blocks follow the
 * table: mixed_download_publication.cpp holds the main publication with its Restarts and the
 * later FIFO and link roots, mixed_download_limits.cpp the shared entry budget and the 32 roots,
 * mixed_download_closing.cpp the observed partial Cancel and the closing block.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/transfers/transfer_fixture.h"

#include "kit/records/connection_profile.h"
#include "kit/transfer/file_transfer_request.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;
class FileTransferController;
class TerminalWindowController;

namespace verification {

// The suite's blocks in the order a phase runs them.
enum class MixedBlock { publication, laterRoots, entryBudget, maximum, cancel, closing };

// Exact, case-sensitive: "all" runs every block, "limits" from the entry budget on, "maximum"
// from the 32 roots on, "layout" the closing block alone, any other value the Cancel and then
// the closing block.
std::vector<MixedBlock> mixedDownloadBlocks(std::string_view phase);

// A file of the tree: its source, its path below a destination and its bytes.
struct MixedFile {
    std::filesystem::path source;
    std::string relative;
    std::string bytes;
};

// The tree in a folder: the file root and the two folder roots, in that order, and the four
// files every destination must hold.
struct MixedTree {
    std::array<std::filesystem::path, 3> roots;
    std::array<MixedFile, 4> files;
    std::chrono::sys_time<std::chrono::nanoseconds> time;
};

// Every root name ends with `tail`.
MixedTree mixedTree(const std::filesystem::path &folder, std::string_view tail);

// Made (existing folders are no error), the files written again with the tree's time.
void makeMixedTree(const MixedTree &tree);

// The destination is 0700 and holds the three roots' names alone; every file has its bytes,
// mode 0600 and a time less than a second from the tree's, its source unchanged; the four
// folders are 0700. Throws "Mixed container modes/root names changed", "Mixed bytes/names/file
// times/source changed", "Mixed directory publication lost private mode" or the file system's
// error.
void verifyMixedDownload(const MixedTree &tree, const std::filesystem::path &destination);

// The last component of each root, in order.
std::vector<std::string> rootNames(std::span<const std::filesystem::path> roots);

// Every source still holds its bytes; a difference throws `changed`.
void requireMixedSources(const MixedTree &tree, std::string_view changed);

struct MixedDownloads {
    AppModel &model;
    TransferFixture fixture;
    kit::ConnectionProfile profile;
    MixedTree tree;
    // Where the form sends the three roots.
    std::filesystem::path destination;
    FileTransferController *transfers = nullptr;

    std::filesystem::path local(std::string_view name) const;
    // Recursive, no partial kept, no conflict policy: the first source as the remote path, the
    // others after it.
    kit::FileTransferRequest request(const std::filesystem::path &destination,
                                     const std::vector<std::filesystem::path> &sources, bool preserve) const;
};

// 3000 rounds of 20 ms on the window's current session, answering its host-key sheet with
// Connect Once and its authentication sheet with Continue; then the session is stopped and
// "Mixed download did not finish" thrown.
Task<> finishMixedDownload(TerminalWindowController &window);

Task<> checkMixedPublicationAndRestart(MixedDownloads &run, std::string directory);
Task<> checkLaterUnsupportedRoots(MixedDownloads &run);
Task<> checkAggregateEntryBudget(MixedDownloads &run);
Task<> checkThirtyTwoRoots(MixedDownloads &run);
Task<> checkObservedMixedCancel(MixedDownloads &run);
Task<> checkSingleSelectionAndClose(MixedDownloads &run, std::string directory);

} // namespace verification
} // namespace app
