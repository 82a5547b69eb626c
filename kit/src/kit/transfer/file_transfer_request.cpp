/*
 * FileTransferRequest (file_transfer_request.h): the derived lists and the eleven checks of
 * validate() in their fixed order, over the profile's own validation (connection_profile.h) and
 * the model's Unicode rules (unicode_text.h). Names compare under canonical equivalence.
 */
#include "kit/transfer/file_transfer_request.h"

#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"
#include "kit/text/unicode_text.h"
#include "text/peer_text.h"

#include <algorithm>
#include <set>

namespace kit {

namespace {

const char *const unnamedRemoteSource =
    "Choose a named remote file or folder for an existing-folder download.";

// The last component as a file location names it: trailing slashes do not count and the root
// names itself.
std::string lastPathComponent(std::string_view path)
{
    const auto end = path.find_last_not_of('/');
    if (end == std::string_view::npos)
        return path.empty() ? "" : "/";
    path = path.substr(0, end + 1);
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// No two names are canonically equivalent.
bool distinct(const std::vector<std::string> &names)
{
    std::set<std::string> seen;
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string &name) { return seen.insert(text::nfc(name)).second; });
}

bool isDotsOnly(const std::string &name)
{
    return !name.empty() && name.find_first_not_of('.') == std::string::npos;
}

void require(bool condition, const char *sentence)
{
    if (!condition)
        throw ProfileError(sentence);
}

} // namespace

FileTransferRequest::FileTransferRequest(ConnectionProfile profile, TransferDirection direction,
                                         std::filesystem::path localFile, std::string remotePath,
                                         std::vector<std::filesystem::path> additionalLocalFiles,
                                         bool recursive, bool preserveFileTimes,
                                         std::vector<std::string> additionalRemotePaths,
                                         std::optional<DownloadConflictPolicy> downloadConflictPolicy,
                                         bool keepPartial)
    : profile(std::move(profile)), direction(direction), localFile(std::move(localFile)),
      recursive(recursive), preserveFileTimes(preserveFileTimes), keepPartial(keepPartial),
      additionalLocalFiles(std::move(additionalLocalFiles)),
      additionalRemotePaths(std::move(additionalRemotePaths)), downloadConflictPolicy(downloadConflictPolicy),
      remotePath(std::move(remotePath))
{
}

std::vector<std::filesystem::path> FileTransferRequest::localFiles() const
{
    std::vector<std::filesystem::path> files{localFile};
    files.insert(files.end(), additionalLocalFiles.begin(), additionalLocalFiles.end());
    return files;
}

std::vector<std::string> FileTransferRequest::remotePaths() const
{
    std::vector<std::string> paths{remotePath};
    paths.insert(paths.end(), additionalRemotePaths.begin(), additionalRemotePaths.end());
    return paths;
}

std::string FileTransferRequest::downloadName(const std::string &remotePath)
{
    const std::string name = lastPathComponent(remotePath);
    if (name.empty() || name == "/" || name == "." || name == "..")
        throw ProfileError(unnamedRemoteSource);
    return name;
}

void FileTransferRequest::validate() const { checkedProfile(); }

ConnectionProfile FileTransferRequest::checkedProfile() const
{
    const bool upload = direction == TransferDirection::upload;
    ConnectionProfile checked = profile.validated(false);
    require(profile.kind == ConnectionKind::ssh,
            "Choose an SSH destination in Configuration, then Use Configuration.");
    require(!(upload && downloadConflictPolicy), "Choose an existing local folder only for downloads.");
    require(!keepPartial || (!recursive && additionalLocalFiles.empty() && additionalRemotePaths.empty() &&
                             !remotePath.ends_with('/')),
            "Resume requires one file and an explicit remote file path.");

    const std::vector<std::filesystem::path> locals = localFiles();
    const std::vector<std::string> remotes = remotePaths();
    require(locals.size() <= maximumLocalFiles && (upload || additionalLocalFiles.empty()),
            "Select at most 32 upload files. Downloads choose one local destination.");
    require(remotes.size() <= maximumRemotePaths && (!upload || additionalRemotePaths.empty()),
            "Select at most 32 remote download files. Uploads use one remote destination.");

    std::vector<std::string> localNames;
    for (const auto &file : locals)
        localNames.push_back(lastPathComponent(file.native()));
    require(distinct(localNames), "Upload files must have distinct destination names.");
    for (const auto &file : locals)
        require(file.native().starts_with('/') && !lastPathComponent(file.native()).empty() &&
                    !common::containsUnsafeDisplayScalar(file.native()),
                "Choose an absolute local file path without control characters.");

    // A folder may be named with a trailing slash only where the remote side is one.
    const bool slashAllowed = isBatch() || (recursive && additionalRemotePaths.empty());
    for (const std::string &path : remotes)
        require(text::isAbsolutePathText(path, maximumRemotePathBytes) &&
                    (slashAllowed || !path.ends_with('/')),
                "Enter an absolute remote path without control characters.");

    if (downloadConflictPolicy)
        for (const std::string &path : remotes)
            downloadName(path);

    if (isBatchDownload()) {
        std::vector<std::string> names;
        for (const std::string &path : remotes)
            names.push_back(lastPathComponent(path));
        require(distinct(names) &&
                    std::none_of(names.begin(), names.end(),
                                 [](const std::string &n) { return n.empty() || isDotsOnly(n); }),
                "Remote files must have distinct destination names, without dot-only names.");
    }
    return checked;
}

} // namespace kit
