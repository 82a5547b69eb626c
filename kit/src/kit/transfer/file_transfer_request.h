/*
 * FileTransferRequest: one upload or download through the copy helper, with the profile to
 * connect with, the local and remote sides and the transfer switches. It checks itself, names an
 * existing-folder download and builds the copy helper's argument list
 * (file_transfer_arguments.cpp), all without touching a file. Upload sources are walked on disk
 * by transfer_source_validation.h; the application stages and runs what this describes.
 */
#pragma once

#include "kit/records/connection_profile.h"
#include "kit/transfer/transfer_choices.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct FileTransferRequest {
    static constexpr std::size_t maximumLocalFiles = 32;
    static constexpr std::size_t maximumRemotePaths = 32;
    static constexpr std::size_t maximumRemotePathBytes = 4096;

    ConnectionProfile profile; // kept as given, for equality and Restart
    TransferDirection direction;
    // Upload: the first local source. Download: the local destination.
    std::filesystem::path localFile;
    bool recursive;
    bool preserveFileTimes;
    // Resume an interrupted single-file transfer from a kept partial file.
    bool keepPartial;
    std::vector<std::filesystem::path> additionalLocalFiles;
    std::vector<std::string> additionalRemotePaths;
    // Only for a download into an existing local folder.
    std::optional<DownloadConflictPolicy> downloadConflictPolicy;
    // Upload: the remote destination. Download: the first remote source.
    std::string remotePath;

    FileTransferRequest(ConnectionProfile profile, TransferDirection direction,
                        std::filesystem::path localFile, std::string remotePath,
                        std::vector<std::filesystem::path> additionalLocalFiles = {}, bool recursive = false,
                        bool preserveFileTimes = false, std::vector<std::string> additionalRemotePaths = {},
                        std::optional<DownloadConflictPolicy> downloadConflictPolicy = std::nullopt,
                        bool keepPartial = false);

    std::vector<std::filesystem::path> localFiles() const;
    std::vector<std::string> remotePaths() const;
    bool isBatch() const { return !additionalLocalFiles.empty(); }
    bool isMixedUpload() const { return direction == TransferDirection::upload && recursive && isBatch(); }
    bool isBatchDownload() const { return !additionalRemotePaths.empty(); }
    bool isMixedDownload() const
    {
        return direction == TransferDirection::download && recursive && isBatchDownload();
    }
    // The download makes a folder rather than one file.
    bool downloadsFolder() const
    {
        return direction == TransferDirection::download && (recursive || isBatchDownload());
    }

    // The checks in their fixed order; the first failure throws its ProfileError sentence.
    void validate() const;

    // The name an existing-folder download of `remotePath` gets in the chosen folder: its last
    // non-empty piece, which must not be "." or "..". Throws ProfileError.
    static std::string downloadName(const std::string &remotePath);

    // The file a transfer that keeps its partial result records its progress in: one to write
    // afresh, or one an earlier run left, which the copy continues from.
    struct ResumeFile {
        std::string path;
        bool continues = false;
    };
    static constexpr std::string_view resumeOption = "-kestrune-sftp-resume";
    static constexpr std::string_view keepPartialOption = "-kestrune-sftp-keep-partial";

    // The copy helper's arguments after its program name, from the validated profile: the resume
    // file's switch first when there is one. `localPath` stands in for the local side of a single
    // transfer or a batch download (the private stage). Throws ProfileError.
    std::vector<std::string> arguments(const std::optional<std::string> &localPath,
                                       const std::optional<ResumeFile> &resumeFile = std::nullopt) const;

    friend bool operator==(const FileTransferRequest &, const FileTransferRequest &) = default;

private:
    // validate(), returning the trimmed profile that the command line is built from.
    ConnectionProfile checkedProfile() const;
};

} // namespace kit
