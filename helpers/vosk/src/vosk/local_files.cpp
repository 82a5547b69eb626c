/*
 * The copy's local files (local_files.h).
 */
#include "vosk/local_files.h"

#include "helper/helper_exit.h"

#include "ssh/sftp/sftp_protocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vosk {

namespace {

[[noreturn]] void localFailure(const std::string &what, const std::string &path, int error)
{
    if (error == EEXIST)
        throw helper::FatalError("Local " + path +
                                 " already exists; a download never replaces conflicting local names.");
    throw helper::FatalError("Cannot " + what + " " + path + ": " + std::strerror(error) + ".");
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int Descriptor::release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

LocalFolder LocalFolder::open(const std::string &path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        localFailure("open the local folder", path, errno);
    return LocalFolder(Descriptor(fd), path);
}

LocalFolder LocalFolder::parentOf(const std::string &path, std::string &name)
{
    std::string trimmed = withoutTrailingSlashes(path);
    std::size_t slash = trimmed.rfind('/');
    name = lastComponent(trimmed);
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    if (name.empty() || name == "." || name == "..")
        throw helper::FatalError("The local path " + path + " names no file.");
    // The parent may be reached through links the user set up; only the new name is ours.
    int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        localFailure("open the local folder", parent, errno);
    return LocalFolder(Descriptor(fd), parent);
}

std::string LocalFolder::child(const std::string &name) const
{
    return path_ == "/" ? "/" + name : path_ + "/" + name;
}

Descriptor LocalFolder::createFile(const std::string &name) const
{
    int fd = ::openat(fd_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        localFailure("create the local file", child(name), errno);
    return Descriptor(fd);
}

LocalFolder LocalFolder::createFolder(const std::string &name) const
{
    if (::mkdirat(fd_.get(), name.c_str(), 0700) != 0)
        localFailure("create the local folder", child(name), errno);
    return openFolder(name);
}

Descriptor LocalFolder::openFile(const std::string &name) const
{
    // O_NONBLOCK: should the entry have turned into a pipe since it was examined, opening it
    // must not wait for a writer; the type is checked again on the open descriptor.
    int fd = ::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        localFailure("open the local file", child(name), errno);
    Descriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw helper::FatalError("Local " + child(name) + " is not a regular file.");
    ::fcntl(fd, F_SETFL, 0);
    return file;
}

LocalFolder LocalFolder::openFolder(const std::string &name) const
{
    int fd = ::openat(fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        localFailure("open the local folder", child(name), errno);
    return LocalFolder(Descriptor(fd), child(name));
}

bool LocalFolder::examine(const std::string &name, struct stat &info) const
{
    if (::fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        localFailure("examine", child(name), errno);
    return false;
}

std::vector<LocalEntry> LocalFolder::entries() const
{
    int fd = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        int error = errno;
        if (fd >= 0)
            ::close(fd);
        localFailure("read the local folder", path_, error);
    }
    std::vector<LocalEntry> found;
    while (dirent *entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        LocalEntry e{name, {}};
        if (::fstatat(fd_.get(), name.c_str(), &e.info, AT_SYMLINK_NOFOLLOW) != 0) {
            int error = errno;
            ::closedir(dir);
            localFailure("examine", child(name), error);
        }
        found.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const LocalEntry &a, const LocalEntry &b) { return a.name < b.name; });
    return found;
}

CreatedFile::CreatedFile(const LocalFolder &folder, std::string name)
    : folder_(folder), name_(std::move(name)), file_(folder.createFile(name_))
{
}

CreatedFile::~CreatedFile()
{
    struct stat created {};
    struct stat named {};
    if (kept_ || ::fstat(file_.get(), &created) != 0 ||
        ::fstatat(folder_.fd(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (named.st_dev == created.st_dev && named.st_ino == created.st_ino)
        ::unlinkat(folder_.fd(), name_.c_str(), 0);
}

std::string lastComponent(const std::string &path)
{
    std::string trimmed = withoutTrailingSlashes(path);
    std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string joined(const std::string &folder, const std::string &name)
{
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool safeRemoteName(const std::string &name)
{
    return !name.empty() && name.size() <= ssh::sftp::maxName && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace vosk
