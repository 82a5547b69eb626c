/*
 * The "existing-downloads" suite: downloads into a folder that already exists. The first group
 * merges a batch under Skip and Replace and restarts the captured Replace; the safety group
 * (existing_download_safety.cpp) keeps single sources' names and publishes nothing past a link,
 * a missing source, a Cancel or a moved destination. What both groups share is here: the run's
 * fixture and profile, the contents, and the launch and the finish of one download.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/transfers/transfer_fixture.h"

#include "kit/records/connection_profile.h"
#include "kit/transfer/file_transfer_request.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class AppModel;
class TerminalWindowController;

namespace verification {

inline const std::string sourceContent("\x00\x0e\xff", 3);
inline constexpr std::string_view localContent = "local";
// An asterisk, a space and U+03BA: 14 bytes.
inline constexpr char singleFileName[] = "a-file* \u03ba.bin";

struct ExistingDownloads {
    AppModel &model;
    TransferFixture fixture;
    kit::ConnectionProfile profile;

    std::filesystem::path local(std::string_view name) const { return fixture.dataFolder / name; }
    std::string remote(std::string_view name) const { return fixture.path(name).native(); }
    // A download into `folder` of the data folder with the Replace policy.
    kit::FileTransferRequest replacing(std::string_view folder, std::string_view source,
                                       std::optional<std::string_view> further, bool recursive) const;
};

// Started in a new transfer window, which it answers; throws the model's connection error or
// "Transfer did not start".
TerminalWindowController &startDownload(ExistingDownloads &run, const kit::FileTransferRequest &request);

// Waits until the window's helper has ended and its end was handled (its sheets answered with
// Connect Once and Continue); the event log's text. Throws "Download timed out".
Task<std::string> finishDownload(TerminalWindowController &window);

// Throws "Unexpected bytes in <name>" unless the file holds exactly `bytes`.
void expectBytes(const std::filesystem::path &file, std::string_view bytes);

// The single sources, the link, the missing source, Cancel and the moved destination, with
// their two PASS lines.
Task<> checkExistingFolderSafety(ExistingDownloads &run);

} // namespace verification
} // namespace app
