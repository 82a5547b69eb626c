/*
 * TransferResume: where a keep-partial transfer's copy helper keeps its resume file, "resume",
 * so that a failed or cancelled transfer can go on after Restart Session in the same window: in
 * a download's stage beside the payload (the record then keeps the stage alive), or for an
 * upload in a private folder of its own, "kestrune-transfer-" and an upper-case UUID (0700), in
 * the temporary folder. The file's content is the helper's; this side makes its folder, asks
 * whether it exists and deletes it.
 */
#pragma once

#include "app/transfer/private_stage.h"
#include "app/transfer/transfer_staging.h"

#include "kit/posix_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace app {

class TransferResume {
public:
    static constexpr char resumeFileName[] = "resume";
    static constexpr char uploadFolderPrefix[] = "kestrune-transfer-";

    // A download's record in its stage, or with no stage an upload's in a new folder in
    // `temporaryFolder()`; throws the system's error when that folder cannot be made.
    explicit TransferResume(std::shared_ptr<TransferStaging> staging);
    TransferResume(const TransferResume &) = delete;
    TransferResume &operator=(const TransferResume &) = delete;
    // Deletes the upload folder; the stage goes with its last holder.
    ~TransferResume();

    const std::shared_ptr<TransferStaging> &staging() const { return staging_; }
    // The resume file's path.
    const std::string &identity() const { return identity_; }
    const std::optional<std::string> &uploadDirectory() const { return uploadDirectory_; }
    // A file (of any kind) is there now.
    bool hasResumeFile() const;

    // Deletes everything the record stands for: the stage, as a failed finish does, and the
    // upload folder. Never fails; a second call does nothing.
    void discard() noexcept;

    // $TMPDIR when it names an absolute path, else the system's temporary root.
    static std::filesystem::path temporaryFolder();

private:
    std::shared_ptr<TransferStaging> staging_;
    std::string identity_;
    std::optional<std::string> uploadDirectory_;
    // An upload's folder, made in the temporary folder held open for the record's life.
    kit::posix::Descriptor temporary_;
    std::optional<PrivateStage> uploadStage_;
};

} // namespace app
