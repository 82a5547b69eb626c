/*
 * TransferResume (transfer_resume.h): the upload folder is made and deleted through a descriptor
 * of the temporary folder, as a PrivateStage.
 */
#include "app/transfer/transfer_resume.h"

#include "kit/uuid.h"

#include <tidewell/agent_folder.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace app {

namespace posix = kit::posix;

TransferResume::TransferResume(std::shared_ptr<TransferStaging> staging) : staging_(std::move(staging))
{
    if (staging_) {
        identity_ = staging_->directory() + "/" + resumeFileName;
        return;
    }
    const std::filesystem::path folder = temporaryFolder();
    const std::string name = uploadFolderPrefix + kit::Uuid::random().text();
    const std::string path = (folder / name).string();
    temporary_ = posix::Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!temporary_.valid())
        posix::throwErrno(errno, "Cannot create the folder " + path);
    uploadStage_.emplace(temporary_.get(), name, path);
    uploadDirectory_ = path;
    identity_ = path + "/" + resumeFileName;
}

TransferResume::~TransferResume()
{
    if (uploadStage_)
        uploadStage_->remove();
}

bool TransferResume::hasResumeFile() const
{
    struct stat st;
    return ::lstat(identity_.c_str(), &st) == 0;
}

void TransferResume::discard() noexcept
{
    if (staging_)
        staging_->finish(false);
    if (uploadStage_)
        uploadStage_->remove();
}

std::filesystem::path TransferResume::temporaryFolder()
{
    const char *variable = std::getenv("TMPDIR");
    if (variable && *variable == '/')
        return variable;
    return tidewell::kTemporaryRoot;
}

} // namespace app
