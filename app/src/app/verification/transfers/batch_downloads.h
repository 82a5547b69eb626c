/*
 * The "batch-downloads" suite: several remote files into one new local folder in one helper run.
 * Its first phases (batch_download_first_phases.cpp) take the two-line form, Restart and
 * failing sources; its later ones (batch_download_later_phases.cpp) cancel a running batch,
 * plant a conflict in the stage, fetch the 32-file maximum, refuse bad requests before any
 * helper and capture the form. What they share is here: the run, the batch request, the finish
 * wait and the check of a published folder.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/transfers/transfer_fixture.h"

#include "kit/records/connection_profile.h"
#include "kit/transfer/file_transfer_request.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

class AppModel;
class FileTransferModel;
class TerminalWindowController;

namespace verification {

// A source of the batch: where it lies, what it holds and the modification time it was given.
struct BatchSource {
    std::filesystem::path path;
    std::string content;
    std::chrono::sys_time<std::chrono::nanoseconds> time;
};

struct BatchDownloads {
    AppModel &model;
    TransferFixture fixture;
    kit::ConnectionProfile profile;
    FileTransferModel *form = nullptr;
    std::array<BatchSource, 2> sources; // the first in the source folder, the second beside it

    std::filesystem::path local(std::string_view name) const { return fixture.dataFolder / name; }
    // Into `destination` of the data folder, keeping file times.
    kit::FileTransferRequest batch(std::string_view destination, const std::filesystem::path &first,
                                   std::vector<std::filesystem::path> further) const;
};

// Answers the window's host-key sheet with Connect Once (or Cancel without `trust`) and any
// authentication sheet with Continue, for up to 1000 rounds of 20 ms while the window's session
// has its helper; then stops the session and throws "Batch download did not finish".
Task<> finishBatchDownload(TerminalWindowController &window, bool trust);

// The folder is 0700 and holds each source under its last path component with its bytes, mode
// 0600 and a time less than a second from the source's. Throws "Batch folder mode was not
// private", "Batch bytes/names/private mode/time changed" or the file system's error.
void verifyBatchFolder(const std::filesystem::path &folder, const std::array<BatchSource, 2> &sources);

// Started with no window to restart; the transfer window, or ProfileError(failure).
TerminalWindowController &startBatch(BatchDownloads &run, const kit::FileTransferRequest &request,
                                     std::string_view failure);

Task<> checkBatchFormAndRestart(BatchDownloads &run);
Task<> checkFailingBatchSources(BatchDownloads &run);
Task<> checkBatchCancelAndConflict(BatchDownloads &run);
Task<> checkBatchMaximumPreflightAndCapture(BatchDownloads &run, std::string directory);

} // namespace verification
} // namespace app
