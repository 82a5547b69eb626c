/*
 * The "directory-downloads" suite: recursive folder downloads from request to published copy.
 * Its publication phases (directory_downloads.cpp) publish a private copy, refuse a Restart over
 * it and replay the captured request, and leave nothing after a Cancel, a missing folder or a
 * file; its limit phases (directory_download_limits.cpp) refuse trees past the folder limits and
 * race the private staging; the collision check (directory_collision_check.cpp), also a mode of
 * its own, plants a name in a running download's stage. What they share is here.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/transfers/transfer_fixture.h"

#include "kit/records/connection_profile.h"
#include "kit/transfer/file_transfer_request.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace app {

class AppModel;
class TerminalWindowController;

namespace verification {

struct DirectoryDownloads {
    AppModel &model;
    TransferFixture fixture;
    kit::ConnectionProfile profile;

    std::filesystem::path local(std::string_view name) const { return fixture.dataFolder / name; }
    // A recursive download of `remote` into `destination` of the data folder.
    kit::FileTransferRequest download(std::string_view destination,
                                      const std::filesystem::path &remote) const;
};

// The remote folder, its probe file's path inside it and the probe's bytes.
inline constexpr char remoteFolderName[] = "remote folder \u03ba;$'";
inline constexpr char probePath[] = "nested\\literal/binary ;$'.bin";

// Answers the window's host-key sheet with Connect Once (or Cancel without `trust`) and any
// authentication sheet with Continue, for up to 1500 rounds of 20 ms while its session has the
// helper, then 100 ms; a helper still there is stopped and "Directory download did not finish
// within its focused check" thrown.
Task<> finishDirectoryDownload(TerminalWindowController &window, bool trust);

// A folder planted in a running download's stage at the name its helper writes, holding a hard
// link to a sentinel: the download fails without writing through it, publishes nothing and
// leaves no stage. Every session stopped afterwards; its PASS line.
Task<> checkDirectoryCollision(DirectoryDownloads &run);

// The trees past the folder limits and the FIFO refused by the helper; the raced destination,
// the staged link and the control name refused by the staging; the whole run's cleanup.
Task<> checkDirectoryBounds(DirectoryDownloads &run);
void checkCommitRace(DirectoryDownloads &run, const std::string &probe);

} // namespace verification
} // namespace app
