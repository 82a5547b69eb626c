/*
 * TransferStaging: the private stage of one download. The copy helper writes only `payload`
 * ("download" inside a fresh 0700 stage beside the destination, or inside the chosen folder for
 * a merge into an existing one); once it has exited, finish() either deletes the stage or checks
 * what was staged, makes it private (folders 0700, files 0600) and publishes it with one rename,
 * or merges it through ExistingFolderDownload. The stage never outlives the object. Shared by the
 * running transfer and, for a resumable one, its TransferResume.
 */
#pragma once

#include "app/transfer/existing_folder_download.h"
#include "app/transfer/private_stage.h"

#include "kit/posix_file.h"
#include "kit/transfer_choices.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace app {

class TransferStaging {
public:
    static constexpr char payloadName[] = "download";
    static constexpr std::size_t maximumEntries = 4096;
    static constexpr std::size_t maximumDepth = 64;

    // Makes the stage: through ExistingFolderDownload when a conflict policy is given (its
    // ProfileError sentences), else in the destination's parent folder, which must exist (the
    // system's error).
    TransferStaging(const std::filesystem::path &destination, bool isDirectory,
                    std::optional<kit::DownloadConflictPolicy> conflictPolicy,
                    std::optional<std::string> sourceName);
    TransferStaging(const TransferStaging &) = delete;
    TransferStaging &operator=(const TransferStaging &) = delete;
    ~TransferStaging();

    const std::string &directory() const { return directory_; }
    const std::string &payload() const { return payload_; }
    const std::filesystem::path &destination() const { return destination_; }
    bool isDirectory() const { return isDirectory_; }
    ExistingFolderDownload *merge() const { return merge_.get(); }

    // Makes `payload` an empty folder of mode 0700, for a batch download's several items.
    // Throws the system's error.
    void createPayloadFolder() const;

    // Ends the stage. Without success it is deleted and nothing is returned or thrown. With
    // success the payload is published, and a merge's summary sentence returned; failures throw
    // the ProfileError sentences or the system's error. Either way the stage is gone afterwards.
    std::optional<std::string> finish(bool success);
    // Deletes the stage through its parent's descriptor while it is the one made; never fails.
    void removeStage() noexcept;

private:
    kit::posix::Descriptor openStage() const;
    // Walks the staged folder through descriptors: the limits, names and types, private modes.
    void preparePrivateDirectory(int stage) const;
    std::optional<std::string> publish();

    std::filesystem::path destination_;
    bool isDirectory_;
    std::optional<std::string> sourceName_;
    std::unique_ptr<ExistingFolderDownload> merge_;
    // Without a merge: the destination's parent, open for the stage's life, and the stage in it.
    kit::posix::Descriptor parent_;
    std::optional<PrivateStage> stage_;
    std::string directory_;
    std::string payload_;
};

} // namespace app
