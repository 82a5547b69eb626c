/*
 * The File Transfer form's rules (file_transfer_form.h), each a first-match table read in the
 * order the form states it.
 */
#include "app/filetransfer/file_transfer_form.h"

#include "app/filetransfer/file_transfer_model.h"

#include "kit/records/server_endpoint.h"

namespace app {

namespace {

using kit::DownloadConflictPolicy;
using kit::TransferDirection;

bool isUpload(const FileTransferModel &model) { return model.direction() == TransferDirection::upload; }

bool isBatchDownload(const FileTransferModel &model) { return !isUpload(model) && model.batchDownload(); }

void clearLocalSide(FileTransferModel &model)
{
    model.setLocalFile(std::nullopt);
    model.setAdditionalLocalFiles({});
}

} // namespace

std::vector<TransferContents> contentsOptions(TransferDirection direction)
{
    if (direction == TransferDirection::upload)
        return {TransferContents::files, TransferContents::folder, TransferContents::mixed};
    return {TransferContents::files, TransferContents::remoteFiles, TransferContents::folder,
            TransferContents::mixed};
}

std::string contentsTitle(TransferContents contents, TransferDirection direction)
{
    switch (contents) {
    case TransferContents::files:
        return direction == TransferDirection::upload ? "Files (up to 32)" : "One file";
    case TransferContents::remoteFiles: return "Several files (2\u201332)";
    case TransferContents::folder: return "One folder recursively";
    case TransferContents::mixed: break;
    }
    return "Files and folders (2\u201332)";
}

TransferContents contents(const FileTransferModel &model)
{
    if (isUpload(model) && model.mixedUpload())
        return TransferContents::mixed;
    if (isBatchDownload(model) && model.recursive())
        return TransferContents::mixed;
    if (model.recursive())
        return TransferContents::folder;
    if (isBatchDownload(model))
        return TransferContents::remoteFiles;
    return TransferContents::files;
}

void chooseContents(FileTransferModel &model, TransferContents contents)
{
    const bool mixed = contents == TransferContents::mixed;
    model.setMixedUpload(isUpload(model) && mixed);
    model.setRecursive(contents == TransferContents::folder || mixed);
    model.setBatchDownload(contents == TransferContents::remoteFiles || (mixed && !isUpload(model)));
    clearLocalSide(model);
}

bool savesIntoExistingFolder(const FileTransferModel &model)
{
    return model.downloadConflictPolicy().has_value();
}

std::string newDestinationTitle(const FileTransferModel &model)
{
    return model.recursive() || model.batchDownload() ? "New folder" : "File";
}

void chooseSaveTo(FileTransferModel &model, bool existingFolder)
{
    model.setLocalFile(std::nullopt);
    model.setDownloadConflictPolicy(existingFolder ? std::optional(DownloadConflictPolicy::skip)
                                                   : std::nullopt);
}

DownloadConflictPolicy conflictPolicy(const FileTransferModel &model)
{
    return model.downloadConflictPolicy().value_or(DownloadConflictPolicy::skip);
}

void chooseDirection(FileTransferModel &model, TransferDirection direction)
{
    if (direction == model.direction())
        return;
    model.setDirection(direction);
    clearLocalSide(model);
    model.setRecursive(false);
    model.setBatchDownload(false);
    model.setMixedUpload(false);
    model.setDownloadConflictPolicy(std::nullopt);
}

std::string destination(const FileTransferModel &model)
{
    const kit::ConnectionProfile &profile = model.profile();
    if (profile.host.empty())
        return "No destination configured";
    return kit::formatServerEndpoint(profile.host, profile.port);
}

std::string localLabel(const FileTransferModel &model)
{
    if (isUpload(model)) {
        if (model.mixedUpload())
            return "Local files and folders (2\u201332)";
        if (model.recursive())
            return "Local source folder";
        return "Local source files (up to 32)";
    }
    if (model.downloadConflictPolicy())
        return "Local destination folder";
    if (model.recursive() || model.batchDownload())
        return "New local destination folder";
    return "Local destination file";
}

std::string localSummary(const FileTransferModel &model)
{
    if (!model.additionalLocalFiles().empty())
        return std::to_string(model.additionalLocalFiles().size() + 1) + " selected " +
               (model.mixedUpload() ? "items" : "files");
    if (model.localFile())
        return model.localFile()->string();
    return model.downloadConflictPolicy() ? "No folder selected" : "No file selected";
}

std::string localTooltip(const FileTransferModel &model)
{
    std::string lines;
    const auto add = [&lines](const std::filesystem::path &path) {
        if (!lines.empty())
            lines += '\n';
        lines += path.string();
    };
    if (model.localFile())
        add(*model.localFile());
    for (const std::filesystem::path &path : model.additionalLocalFiles())
        add(path);
    return lines;
}

RemoteSection remoteSection(const FileTransferModel &model)
{
    if (isBatchDownload(model)) {
        if (model.recursive())
            return {true, "Remote files and folders \u2014 one absolute path per line", "",
                    "Remote file and folder paths, one per line",
                    "Use 2\u201332 regular files or folders with distinct names. Hidden content is "
                    "included."};
        return {true, "Remote files \u2014 one absolute path per line", "", "Remote file paths, one per line",
                "Use 2\u201332 regular files with distinct names."};
    }
    const bool several = !model.additionalLocalFiles().empty();
    const std::string label = model.mixedUpload() || several ? "Existing remote directory"
                              : model.recursive()            ? "Remote folder path"
                                                             : "Remote file path";
    if (model.recursive() || several)
        return {false, label, "/absolute/path/to/directory", "Remote directory path", ""};
    return {false, label, "/absolute/path/to/file", "Remote file path", ""};
}

std::string destinationHelp(const FileTransferModel &model)
{
    if (isUpload(model))
        return "Uploads replace remote files and merge folders. Failure or cancellation may "
               "leave partial remote contents.";
    if (model.downloadConflictPolicy() == DownloadConflictPolicy::replace)
        return "After the download succeeds, matching folders merge and matching files are "
               "replaced. Other files stay in place.";
    if (model.downloadConflictPolicy() == DownloadConflictPolicy::skip)
        return "After the download succeeds, matching folders merge and matching files are "
               "skipped.";
    if (model.recursive() || model.batchDownload())
        return "The new folder appears after the whole download succeeds.";
    return "The chosen file is replaced only after the download succeeds.";
}

std::string pathHelp(const FileTransferModel &model)
{
    const bool upload = isUpload(model);
    if (upload && model.mixedUpload())
        return "Copies each selected file and folder by name into one existing remote directory. "
               "Folders include hidden files. Use at most 4096 total entries and 64 levels; links "
               "and special files are refused. Paths are literal; no wildcard expansion or SCP "
               "fallback is used.";
    if (!upload && model.recursive() && model.batchDownload())
        return "Files and folders share one SFTP connection and a 4096-entry/64-level budget. "
               "Only regular files and folders are supported.";
    if (model.recursive() && !upload)
        return "Folder downloads include hidden files, with a 4096-entry/64-level limit. Only "
               "regular files and folders are supported. Paths are literal; no wildcard "
               "expansion or SCP fallback is used.";
    if (model.recursive())
        return "Existing remote directories receive the folder by name; otherwise the path "
               "becomes the new folder. Links and special files are refused; use at most 4096 "
               "entries and 64 levels. Paths are literal; no wildcard expansion is used.";
    if (model.batchDownload())
        return "All selected files download over one SFTP connection. Paths are literal, "
               "including * ? [ ] characters.";
    if (!upload)
        return "Paths are literal, including * ? [ ] characters. No wildcard expansion or SCP "
               "fallback is used.";
    if (model.canKeepPartial() && model.keepPartial())
        return "Resume requires an absolute remote file path with read and write access.";
    if (!model.additionalLocalFiles().empty())
        return "Multiple uploads use an existing remote directory. Paths are literal, including "
               "* ? [ ] characters; no wildcard expansion or SCP fallback is used.";
    return "Enter an absolute remote file path or existing directory. Paths are literal, "
           "including * ? [ ] characters; no wildcard expansion or SCP fallback is used.";
}

std::string transferNote(const FileTransferModel &model)
{
    if (model.canKeepPartial() && model.keepPartial())
        return "Keep the transfer terminal open and choose Session \u2192 Restart Session to "
               "resume after an interruption.";
    return "Progress and diagnostics remain in the transfer terminal. Session \u2192 Disconnect "
           "cancels; Restart Session retries its original request.";
}

} // namespace app
