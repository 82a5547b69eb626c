/*
 * ExistingFolderDownload: a download merged into a folder that already exists. The folder is
 * opened once, never through a link, and holds the private stage the copy helper writes into;
 * publication checks that stage and folder are still the ones made and opened, runs the whole
 * merge once without changing anything, then moves the staged items in with descriptor-relative
 * renames that never follow a link or replace a folder. Built on kit/posix_file.h; driven by the
 * transfer's staging.
 */
#pragma once

#include "app/transfer/private_stage.h"

#include "kit/files/posix_file.h"
#include "kit/transfer/transfer_choices.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace app {

class ExistingFolderDownload {
public:
    // Opens `destination` and makes the stage in it (0700). Throws kit::ProfileError.
    ExistingFolderDownload(const std::string &destination, kit::DownloadConflictPolicy policy);
    ExistingFolderDownload(const ExistingFolderDownload &) = delete;
    ExistingFolderDownload &operator=(const ExistingFolderDownload &) = delete;
    // Removes the stage if it is still the one made; the folder's descriptor closes.
    ~ExistingFolderDownload();

    // The folder's path as read back from its descriptor, with the stage's name.
    const std::string &stagingDirectory() const { return stagingDirectory_; }

    // The stage and the chosen folder are still the ones made and opened. Throws kit::ProfileError.
    void checkReady() const;

    // Merges the staged `payload` (a path inside the stage) into the folder: under `sourceName`
    // when one is given, else each entry of the payload folder under its own name. Returns the
    // summary sentence; throws kit::ProfileError, or std::system_error for a staged item that
    // cannot be examined or listed.
    std::string publish(const std::string &payload, const std::optional<std::string> &sourceName);

    // The stage, opened through the folder's descriptor; invalid once it is gone or replaced.
    kit::posix::Descriptor openStage() const { return stage_->open(); }
    // Deletes the stage through the folder's descriptor, only while it is the one made; never fails.
    void removeStage() noexcept;

    // For tests: runs between the check pass and the publishing pass, where a second process may
    // change the tree.
    void setBetweenPasses(std::function<void()> hook) { betweenPasses_ = std::move(hook); }

private:
    struct Result {
        std::int64_t saved = 0; // items moved in, files replaced included
        std::int64_t replaced = 0; // existing regular files replaced
        std::int64_t skipped = 0; // existing regular files kept
    };
    // A staged item: its name in its staged folder and the name it gets in the chosen folder.
    struct Entry {
        std::string leaf;
        std::string name;
    };

    void checkDestination() const;
    void walk(const std::vector<Entry> &entries, int source, int target, bool publishing,
              Result &result) const;
    static std::vector<Entry> children(int folder);
    // The folder that holds the payload, reached from the stage level by level, and its name there.
    std::pair<kit::posix::Descriptor, std::string> payloadParent(const std::string &payload) const;

    std::string stagingDirectory_;
    std::string destination_;
    kit::posix::Descriptor folder_;
    kit::DownloadConflictPolicy policy_;
    std::optional<PrivateStage> stage_;
    std::function<void()> betweenPasses_;
};

} // namespace app
