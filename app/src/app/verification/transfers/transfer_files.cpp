/*
 * The probe, whole reads and writes and the listing (transfer_files.h), over kit's POSIX pieces.
 */
#include "app/verification/transfers/transfer_files.h"

#include "kit/files/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace app::verification {

namespace {

using kit::posix::Descriptor;
using kit::posix::throwErrno;

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::folder;
    if (S_ISLNK(mode))
        return FileKind::link;
    return FileKind::other;
}

// Created (0644 before the umask) or truncated, never through a final link.
Descriptor createOrEmpty(const std::filesystem::path &path, const std::string &what)
{
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.valid())
        throwErrno(errno, what);
    return file;
}

} // namespace

FileProbe probeFile(const std::filesystem::path &path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        throwErrno(errno, "Cannot examine " + path.native());
    }
    FileProbe probe;
    probe.kind = kindOf(status.st_mode);
    probe.mode = status.st_mode & 07777;
    probe.modified = std::chrono::sys_time<std::chrono::nanoseconds>(
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec));
    probe.size = static_cast<std::uintmax_t>(status.st_size);
    return probe;
}

std::string readWholeFile(const std::filesystem::path &path)
{
    const std::string what = "Cannot read " + path.native();
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid())
        throwErrno(errno, what);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throwErrno(errno, what);
    if (!S_ISREG(status.st_mode))
        throwErrno(EINVAL, what);
    std::optional<std::string> bytes = kit::posix::readAtMost(file.get(), wholeFileLimit, what);
    if (!bytes)
        throwErrno(EFBIG, what);
    return std::move(*bytes);
}

void writeWholeFile(const std::filesystem::path &path, std::string_view bytes)
{
    const std::string what = "Cannot write " + path.native();
    Descriptor file = createOrEmpty(path, what);
    kit::posix::writeAll(file.get(), bytes, what);
    file.close(what);
}

void writeZeroFile(const std::filesystem::path &path, std::uintmax_t size)
{
    const std::string what = "Cannot write " + path.native();
    Descriptor file = createOrEmpty(path, what);
    if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0)
        throwErrno(errno, what);
    file.close(what);
}

void makeFolder(const std::filesystem::path &path)
{
    if (::mkdir(path.c_str(), 0755) != 0)
        throwErrno(errno, "Cannot create the folder " + path.native());
}

void setModified(const std::filesystem::path &path, std::chrono::sys_time<std::chrono::nanoseconds> time)
{
    const auto since = time.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(seconds.count()), static_cast<long>((since - seconds).count())},
    };
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throwErrno(errno, "Cannot set the time of " + path.native());
}

std::vector<std::string> folderEntries(const std::filesystem::path &folder)
{
    const std::string what = "Cannot list " + folder.native();
    const Descriptor opened = kit::posix::openFolderAt(AT_FDCWD, folder.c_str());
    if (!opened.valid())
        throwErrno(errno, what);
    std::vector<std::string> names = kit::posix::folderNames(opened.get(), what);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace app::verification
