/*
 * TransferStaging (transfer_staging.h): the staged tree is examined and made private through
 * descriptors reached from the stage's own, each checked against the device and inode just seen,
 * and the publishing rename goes from the stage's descriptor to the parent's, so nothing swapped
 * in by path after a check is moved, changed or deleted.
 */
#include "app/transfer/transfer_staging.h"

#include "kit/base/profile_error.h"
#include "text/peer_text.h"
#include "kit/base/uuid.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace app {

namespace {

namespace posix = kit::posix;
using kit::ProfileError;
using posix::Descriptor;

const char *const noFolder = "The transfer did not produce a folder. The destination is unchanged.";
const char *const noFile = "The transfer did not produce a regular file. The destination is unchanged.";
const char *const tooLarge = "The downloaded folder exceeds 4096 entries or 64 levels.";
const char *const tooWide = "The downloaded folder exceeds 4096 entries.";
const char *const filenameControls = "The downloaded folder contains unsupported filename controls.";
const char *const unsupportedType =
    "The downloaded folder contains an unsupported file type. Existing destinations are preserved.";
const char *const folderNotSaved =
    "The downloaded folder could not be saved under that new name. Existing destinations are preserved.";
const char *const fileNotReplaced =
    "The download could not replace the selected file. The existing destination is unchanged.";

// Sets the mode of `name` in `folder`, the file `seen`, through a descriptor of that very file,
// which needs neither read nor write access to it (the helper may have left it with neither).
void setMode(int folder, const std::string &name, const struct stat &seen, mode_t mode,
             const std::string &path)
{
    const Descriptor file(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat now;
    if (!file.valid() || ::fstat(file.get(), &now) != 0)
        posix::throwErrno(errno, path);
    if (!posix::sameFile(now, seen))
        posix::throwErrno(ESTALE, path);
    const std::string itself = "/proc/self/fd/" + std::to_string(file.get());
    if (::chmod(itself.c_str(), mode) != 0)
        posix::throwErrno(errno, path);
}

struct StagedEntry {
    std::shared_ptr<const Descriptor> folder;
    std::string name;
    std::string path;
    std::size_t depth;
};

// Deletes the stage when the finish ends, by a return or a throw.
struct StageRemoval {
    TransferStaging &staging;
    ~StageRemoval() { staging.removeStage(); }
};

} // namespace

TransferStaging::TransferStaging(const std::filesystem::path &destination, bool isDirectory,
                                 std::optional<kit::DownloadConflictPolicy> conflictPolicy,
                                 std::optional<std::string> sourceName)
    : destination_(destination), isDirectory_(isDirectory), sourceName_(std::move(sourceName))
{
    if (conflictPolicy) {
        merge_ = std::make_unique<ExistingFolderDownload>(destination.string(), *conflictPolicy);
        directory_ = merge_->stagingDirectory();
    } else {
        const std::filesystem::path parent = destination.parent_path();
        const std::string stageName = downloadStagePrefix + kit::Uuid::random().text();
        directory_ = (parent / stageName).string();
        parent_ = Descriptor(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent_.valid())
            posix::throwErrno(errno, "Cannot create the folder " + directory_);
        stage_.emplace(parent_.get(), stageName, directory_);
    }
    payload_ = directory_ + "/" + payloadName;
}

TransferStaging::~TransferStaging() { removeStage(); }

void TransferStaging::removeStage() noexcept
{
    if (merge_)
        merge_->removeStage();
    else
        stage_->remove();
}

Descriptor TransferStaging::openStage() const { return merge_ ? merge_->openStage() : stage_->open(); }

void TransferStaging::createPayloadFolder() const
{
    const Descriptor stage = openStage();
    if (!stage.valid() || ::mkdirat(stage.get(), payloadName, 0700) != 0)
        posix::throwErrno(errno, "Cannot create the folder " + payload_);
    struct stat made;
    if (::fstatat(stage.get(), payloadName, &made, AT_SYMLINK_NOFOLLOW) != 0)
        posix::throwErrno(errno, payload_);
    setMode(stage.get(), payloadName, made, 0700, payload_); // whatever the umask took away
}

std::optional<std::string> TransferStaging::finish(bool success)
{
    const StageRemoval removal{*this};
    if (!success)
        return std::nullopt;
    return publish();
}

std::optional<std::string> TransferStaging::publish()
{
    if (merge_)
        merge_->checkReady();
    const Descriptor stage = openStage();
    struct stat staged;
    if (!stage.valid() || ::fstatat(stage.get(), payloadName, &staged, AT_SYMLINK_NOFOLLOW) != 0)
        posix::throwErrno(errno, payload_);
    if (isDirectory_) {
        if (!S_ISDIR(staged.st_mode))
            throw ProfileError(noFolder);
        preparePrivateDirectory(stage.get());
    } else {
        if (!S_ISREG(staged.st_mode))
            throw ProfileError(noFile);
        setMode(stage.get(), payloadName, staged, 0600, payload_);
    }
    if (merge_)
        return merge_->publish(payload_, sourceName_);

    const std::string name = destination_.filename().string();
    if (isDirectory_) {
        if (posix::renameExclusive(stage.get(), payloadName, parent_.get(), name.c_str()) != 0)
            throw ProfileError(folderNotSaved);
    } else if (::renameat(stage.get(), payloadName, parent_.get(), name.c_str()) != 0) {
        throw ProfileError(fileNotReplaced);
    }
    return std::nullopt;
}

void TransferStaging::preparePrivateDirectory(int stage) const
{
    const auto stageFolder = std::make_shared<const Descriptor>(::fcntl(stage, F_DUPFD_CLOEXEC, 0));
    if (!stageFolder->valid())
        posix::throwErrno(errno, directory_);
    std::vector<StagedEntry> stack{{stageFolder, payloadName, payload_, 0}};
    for (std::size_t visited = 1; !stack.empty(); ++visited) {
        const StagedEntry entry = std::move(stack.back());
        stack.pop_back();
        if (visited > maximumEntries || entry.depth > maximumDepth)
            throw ProfileError(tooLarge);
        if (common::containsUnsafeDisplayScalar(entry.name))
            throw ProfileError(filenameControls);
        const int folder = entry.folder->get();
        struct stat seen;
        if (::fstatat(folder, entry.name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
            posix::throwErrno(errno, entry.path);
        if (!S_ISDIR(seen.st_mode) && !S_ISREG(seen.st_mode))
            throw ProfileError(unsupportedType);
        setMode(folder, entry.name, seen, S_ISDIR(seen.st_mode) ? 0700 : 0600, entry.path);
        if (!S_ISDIR(seen.st_mode))
            continue;
        auto opened =
            std::make_shared<const Descriptor>(posix::openSameFolderAt(folder, entry.name.c_str(), seen));
        if (!opened->valid())
            posix::throwErrno(errno, entry.path);
        const std::vector<std::string> names = posix::folderNames(opened->get(), "Cannot list " + entry.path);
        if (visited + stack.size() + names.size() > maximumEntries)
            throw ProfileError(tooWide);
        for (const std::string &name : names)
            stack.push_back({opened, name, entry.path + "/" + name, entry.depth + 1});
    }
}

} // namespace app
