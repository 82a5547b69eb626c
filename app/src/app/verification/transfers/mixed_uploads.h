/*
 * The "mixed-uploads" suite: one upload carrying a file and two folders whose names hold
 * wildcards, brackets, a backslash, shell punctuation and "κ", taken literally, into an existing
 * remote folder. This is its frame: the fixture step, the tree (the mixed downloads' own, with
 * other names), the requests, the finish wait and the check of the remote target. The main
 * upload and captured Restart follow in mixed_uploads.cpp; mixed_upload_closing.cpp holds the
 * non-directory target, the observed partial Cancel and the preflight refusals.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/transfers/mixed_downloads.h"
#include "app/verification/transfers/transfer_fixture.h"

#include "kit/records/connection_profile.h"
#include "kit/transfer/file_transfer_request.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

class AppModel;
class FileTransferController;
class TerminalWindowController;

namespace verification {

// Files that an upload must leave as they are hold this.
inline constexpr char preserveMarker[] = "PRESERVE_EXISTING";

struct MixedUploads {
    AppModel &model;
    TransferFixture fixture;
    kit::ConnectionProfile profile;
    std::filesystem::path localRoot;
    std::filesystem::path target;
    MixedTree tree;
    FileTransferController *transfers = nullptr;
    // Written beside the first folder root's uploaded content; no later upload may remove it.
    std::filesystem::path preservedExtra;

    // Recursive, no partial kept, no conflict policy.
    kit::FileTransferRequest request(const std::filesystem::path &first,
                                     std::vector<std::filesystem::path> others,
                                     const std::filesystem::path &remote, bool preserve) const;
    // The three roots into the target, times kept: what the window must start and Restart replay.
    kit::FileTransferRequest expected() const;
};

// Every file of the tree is below the target with its bytes and a time less than a second from
// the tree's, its source unchanged ("Mixed tree bytes/names/file times/source changed"), and
// the empty folder is there ("Mixed upload lost an empty directory"). Other entries are allowed.
void verifyMixedUpload(const MixedUploads &run);

// 1000 rounds of 20 ms on the window's current session, answering its host-key sheet with
// Connect Once and its authentication sheet with Continue; then the session is stopped and
// "Mixed upload did not finish" thrown.
Task<> finishMixedUpload(TerminalWindowController &window);

Task<> checkNonDirectoryAndCancel(MixedUploads &run);
Task<> checkPreflightAndClose(MixedUploads &run, std::string directory);

} // namespace verification
} // namespace app
