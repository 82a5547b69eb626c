/*
 * FileTransferModel (file_transfer_model.h): the snapshot, the local side's dialog for each
 * kind of transfer, the request built from the form with its counts checked first, following,
 * dropping and cancelling the transfer terminal's session.
 */
#include "app/filetransfer/file_transfer_model.h"

#include "kit/text/unicode_text.h"

namespace app {

namespace {

using kit::TransferDirection;

constexpr char mixedUploadCount[] = "Choose 2\u201332 files or folders for a mixed upload.";
constexpr char batchDownloadCount[] = "Enter 2\u201332 absolute remote paths, one per line.";
constexpr char transferring[] =
    "Transferring\u2026 Progress and SSH dialogs appear in the transfer terminal.";

// The last name of a path, its trailing slashes ignored; empty for "/" and "".
std::string lastName(const std::string &path)
{
    const std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return {};
    const std::size_t slash = path.rfind('/', end);
    return path.substr(slash == std::string::npos ? 0 : slash + 1,
                       slash == std::string::npos ? end + 1 : end - slash);
}

} // namespace

FileTransferModel::FileTransferModel(Host host, QObject *parent)
    : QObject(parent), host_(std::move(host)), profile_(host_.draft())
{
}

bool FileTransferModel::canKeepPartial() const
{
    return !recursive_ && !batchDownload_ && !mixedUpload_ && additionalLocalFiles_.empty();
}

bool FileTransferModel::isTransferActive() const { return session_ && session_->hasChildProcess(); }

void FileTransferModel::setProfile(kit::ConnectionProfile profile)
{
    if (!isTransferActive())
        publish(*this, profile_, std::move(profile), &FileTransferModel::changed);
}

void FileTransferModel::useConfiguration()
{
    if (isTransferActive())
        return;
    publish(*this, profile_, host_.draft(), &FileTransferModel::changed);
    setMessage("Connection settings copied from Configuration.");
}

FileChooser FileTransferModel::localChooser() const
{
    using Purpose = FileChooser::Purpose;
    FileChooser chooser;
    if (direction_ == TransferDirection::upload) {
        if (mixedUpload_) {
            chooser.purpose = Purpose::openItems;
            chooser.title = "Choose 2\u201332 files or folders to upload";
        } else if (recursive_) {
            chooser.purpose = Purpose::openFolder;
            chooser.title = "Choose folder to upload";
        } else {
            chooser.purpose = Purpose::openSeveral;
            chooser.title = "Choose files to upload";
        }
    } else if (downloadConflictPolicy_) {
        chooser.purpose = Purpose::openFolder;
        chooser.title = "Choose an existing folder for downloads";
    } else {
        const bool folder = recursive_ || batchDownload_;
        chooser.purpose = Purpose::save;
        chooser.title = folder ? "Save downloads under a new folder name" : "Save downloaded file";
        chooser.proposedName = !batchDownload_ ? lastName(remotePath_)
                               : recursive_    ? "downloaded-items"
                                               : "downloaded-files";
        if (chooser.proposedName.empty())
            chooser.proposedName = "download";
    }
    return chooser;
}

void FileTransferModel::chooseLocalFile()
{
    if (showChooser)
        showChooser(localChooser(),
                    [model = QPointer<FileTransferModel>(this)](const std::vector<std::string> &paths) {
                        if (model)
                            model->takeChoice(paths);
                    });
}

void FileTransferModel::takeChoice(const std::vector<std::string> &paths)
{
    if (paths.empty())
        return;
    setLocalFile(std::filesystem::path(paths.front()));
    if (direction_ == TransferDirection::upload)
        setAdditionalLocalFiles({paths.begin() + 1, paths.end()});
}

std::optional<std::vector<std::string>> FileTransferModel::requestedRemotePaths()
{
    if (direction_ != TransferDirection::download || !batchDownload_)
        return std::vector<std::string>{remotePath_};
    std::vector<std::string> paths;
    for (std::string_view line : kit::text::splitAtNewlines(remotePath_))
        if (!line.empty())
            paths.emplace_back(line);
    if (paths.size() < 2 || paths.size() > kit::FileTransferRequest::maximumRemotePaths) {
        setMessage(batchDownloadCount);
        return std::nullopt;
    }
    return paths;
}

void FileTransferModel::start()
{
    if (!localFile_ || isTransferActive())
        return;
    const bool upload = direction_ == TransferDirection::upload;
    if (upload && mixedUpload_ &&
        (additionalLocalFiles_.empty() ||
         additionalLocalFiles_.size() >= kit::FileTransferRequest::maximumLocalFiles)) {
        setMessage(mixedUploadCount);
        return;
    }
    std::optional<std::vector<std::string>> paths = requestedRemotePaths();
    if (!paths)
        return;
    const kit::FileTransferRequest request(
        profile_, direction_, *localFile_, paths->front(), additionalLocalFiles_,
        recursive_ || (upload && mixedUpload_), preserveFileTimes_, {paths->begin() + 1, paths->end()},
        upload ? std::nullopt : downloadConflictPolicy_, canKeepPartial() && keepPartial_);
    host_.startTransfer(request);
}

void FileTransferModel::track(TerminalSession &session)
{
    session_ = &session;
    observation_.follow(session, this, [this] { emit changed(); });
    emit changed();
    setMessage(transferring);
}

void FileTransferModel::untrack()
{
    if (!session_ || isTransferActive())
        return;
    observation_.clear();
    session_ = nullptr;
    emit changed();
}

void FileTransferModel::cancel()
{
    if (!isTransferActive())
        return;
    session_->stop();
    setMessage("Cancelling transfer\u2026");
}

} // namespace app
