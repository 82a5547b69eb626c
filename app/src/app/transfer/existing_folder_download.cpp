/*
 * ExistingFolderDownload (existing_folder_download.h): every staged item is reached from the
 * stage's descriptor, each folder opened without following a link and checked against the device
 * and inode just seen, and moved with renameat2 between two folder descriptors; the chosen
 * folder's identity is checked against the path the caller gave and the path read back.
 */
#include "app/transfer/existing_folder_download.h"

#include "kit/base/profile_error.h"
#include "kit/text/unicode_text.h"
#include "kit/base/uuid.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

namespace posix = kit::posix;
using kit::ProfileError;
using posix::Descriptor;

const char *const inaccessible = "Choose an existing local folder you can access.";
const char *const unprepared =
    "Kestrune could not prepare the selected folder for this download. Check its permissions.";
const char *const stageUnopened = "The staging folder could not be opened.";
const char *const stageChanged = "The staging folder changed before the download could be saved.";
const char *const folderChanged = "The selected folder moved or changed during the download.";
const char *const partlySaved = "Part of the download was saved before publication stopped. ";

[[noreturn]] void conflict(const std::string &name)
{
    throw ProfileError("Cannot merge \u201c" + name +
                       "\u201d. Check for a file, folder, link, or unsupported item with the same name.");
}

[[noreturn]] void saveFailure(const std::string &name)
{
    throw ProfileError("Kestrune could not save \u201c" + name +
                       "\u201d. Check for a destination change or a permissions error.");
}

// A trailing slash would make the open follow a final link.
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

bool isPlainName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The folder `name` in `parent`, reached without a link and checked against what lstat saw.
Descriptor openFolderChecked(int parent, const std::string &name)
{
    struct stat seen;
    if (::fstatat(parent, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        posix::throwErrno(errno, name);
    if (!S_ISDIR(seen.st_mode))
        posix::throwErrno(ENOTDIR, name);
    Descriptor folder = posix::openSameFolderAt(parent, name.c_str(), seen);
    if (!folder.valid())
        posix::throwErrno(errno, name);
    return folder;
}

} // namespace

ExistingFolderDownload::ExistingFolderDownload(const std::string &destination,
                                               kit::DownloadConflictPolicy policy)
    : destination_(withoutTrailingSlashes(destination)), policy_(policy)
{
    folder_ = posix::openFolderAt(AT_FDCWD, destination_.c_str());
    if (destination_.empty() || !folder_.valid())
        throw ProfileError(inaccessible);
    const std::optional<std::string> path = posix::pathOf(folder_.get());
    if (!path || !kit::text::isWellFormedUtf8(*path))
        throw ProfileError(unprepared);
    const std::string stageName = downloadStagePrefix + kit::Uuid::random().text();
    stagingDirectory_ = (path->ends_with('/') ? *path : *path + "/") + stageName;
    try {
        stage_.emplace(folder_.get(), stageName, stagingDirectory_);
    } catch (const PrivateStage::Error &error) {
        throw ProfileError(error.made ? stageUnopened : unprepared);
    }
}

ExistingFolderDownload::~ExistingFolderDownload() { removeStage(); }

void ExistingFolderDownload::checkReady() const
{
    struct stat byPath;
    if (!stage_->isInPlace() || ::lstat(stagingDirectory_.c_str(), &byPath) != 0 || !stage_->isStage(byPath))
        throw ProfileError(stageChanged);
    checkDestination();
}

void ExistingFolderDownload::checkDestination() const
{
    struct stat opened, named;
    if (::fstat(folder_.get(), &opened) != 0 || ::lstat(destination_.c_str(), &named) != 0 ||
        !posix::sameFile(opened, named))
        throw ProfileError(folderChanged);
}

std::pair<Descriptor, std::string> ExistingFolderDownload::payloadParent(const std::string &payload) const
{
    const std::string prefix = stagingDirectory_ + "/";
    if (!payload.starts_with(prefix))
        throw ProfileError(stageChanged);
    std::vector<std::string> levels;
    for (std::size_t at = prefix.size(); at <= payload.size();) {
        const std::size_t slash = std::min(payload.find('/', at), payload.size());
        if (slash > at)
            levels.push_back(payload.substr(at, slash - at));
        at = slash + 1;
    }
    if (levels.empty() || !std::all_of(levels.begin(), levels.end(), isPlainName))
        throw ProfileError(stageChanged);
    Descriptor parent = stage_->open();
    if (!parent.valid())
        throw ProfileError(stageChanged);
    for (std::size_t i = 0; i + 1 < levels.size(); ++i)
        parent = openFolderChecked(parent.get(), levels[i]);
    return {std::move(parent), levels.back()};
}

std::string ExistingFolderDownload::publish(const std::string &payload,
                                            const std::optional<std::string> &sourceName)
{
    checkReady();
    auto [parent, leaf] = payloadParent(payload);
    Descriptor payloadFolder;
    std::vector<Entry> roots;
    if (sourceName) {
        roots.push_back({leaf, *sourceName});
    } else {
        payloadFolder = openFolderChecked(parent.get(), leaf);
        roots = children(payloadFolder.get());
    }
    const int source = sourceName ? parent.get() : payloadFolder.get();

    Result result;
    walk(roots, source, folder_.get(), false, result);
    if (betweenPasses_)
        betweenPasses_();
    checkDestination();
    try {
        walk(roots, source, folder_.get(), true, result);
    } catch (const std::exception &e) {
        if (result.saved >= 1)
            throw ProfileError(partlySaved + std::string(e.what()));
        throw;
    }
    return "Transfer completed. " + std::to_string(result.replaced) + " replaced, " +
           std::to_string(result.skipped) + " skipped.";
}

std::vector<ExistingFolderDownload::Entry> ExistingFolderDownload::children(int folder)
{
    std::vector<std::pair<std::string, Entry>> keyed;
    for (std::string &name : posix::folderNames(folder, "Cannot list a staged folder"))
        keyed.push_back({kit::text::nfc(name), {name, name}});
    // Code point order of the composed forms; equivalent names keep their listing order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Entry> entries;
    for (auto &[key, entry] : keyed)
        entries.push_back(std::move(entry));
    return entries;
}

void ExistingFolderDownload::walk(const std::vector<Entry> &entries, int source, int target, bool publishing,
                                  Result &result) const
{
    for (const auto &[leaf, name] : entries) {
        struct stat item;
        if (::fstatat(source, leaf.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
            posix::throwErrno(errno, leaf);
        const bool isFolder = S_ISDIR(item.st_mode), isFile = S_ISREG(item.st_mode);
        if ((!isFolder && !isFile) || !isPlainName(name) || name == stage_->name())
            conflict(name);

        struct stat existing;
        if (::fstatat(target, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (isFolder && S_ISDIR(existing.st_mode)) {
                Descriptor into = posix::openSameFolderAt(target, name.c_str(), existing);
                Descriptor from = posix::openSameFolderAt(source, leaf.c_str(), item);
                if (!into.valid() || !from.valid())
                    conflict(name);
                walk(children(from.get()), from.get(), into.get(), publishing, result);
            } else if (isFile && S_ISREG(existing.st_mode)) {
                if (!publishing)
                    continue;
                if (policy_ == kit::DownloadConflictPolicy::skip) {
                    ++result.skipped; // stays in the stage, which goes afterwards
                    continue;
                }
                if (::renameat(source, leaf.c_str(), target, name.c_str()) != 0)
                    saveFailure(name);
                ++result.saved;
                ++result.replaced;
            } else {
                conflict(name);
            }
        } else if (errno == ENOENT) {
            if (!publishing)
                continue;
            if (posix::renameExclusive(source, leaf.c_str(), target, name.c_str()) != 0)
                saveFailure(name);
            ++result.saved;
        } else {
            conflict(name);
        }
    }
}

void ExistingFolderDownload::removeStage() noexcept { stage_->remove(); }

} // namespace app
