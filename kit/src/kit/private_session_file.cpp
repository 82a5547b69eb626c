/*
 * PrivateSessionFile (private_session_file.h) on Linux: every step is relative to a folder
 * descriptor opened with O_PATH; the temporary file is opened exclusively without following
 * links, its access ACL (system.posix_acl_access, inherited from a folder's default ACL) removed.
 */
#include "kit/private_session_file.h"

#include "kit/uuid.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kit {

namespace {

[[noreturn]] void throwErrno(int error, const std::string &what)
{
    throw std::system_error(error, std::generic_category(), what);
}

// A descriptor that closes once: explicitly, reporting the error, or on destruction.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { discard(); }

    int get() const { return fd_; }

    void close(const std::string &what)
    {
        int fd = std::exchange(fd_, -1);
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) // after EINTR the descriptor is gone
            throwErrno(errno, what);
    }

    // Closes, ignoring errors; a second call does nothing.
    void discard()
    {
        if (int fd = std::exchange(fd_, -1); fd >= 0)
            ::close(fd);
    }

private:
    int fd_;
};

void removeInheritedACL(int fd)
{
    if (::fremovexattr(fd, "system.posix_acl_access") == 0)
        return;
    // No list to remove, or a file system without ACLs.
    if (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP)
        return;
    throwErrno(errno, "Cannot remove the inherited access list of a private file");
}

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno, "Cannot write a private file");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The steps after the temporary file exists; any failure leaves it for the caller to remove.
void fillAndRename(std::string_view bytes, int folder, const std::string &temporary,
                   const std::string &name, Descriptor &file)
{
    if (::fchmod(file.get(), 0600) != 0)
        throwErrno(errno, "Cannot set the permissions of a private file");
    removeInheritedACL(file.get());
    writeAll(file.get(), bytes);
    if (::fsync(file.get()) != 0)
        throwErrno(errno, "Cannot flush a private file to disk");
    file.close("Cannot close a private file");
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        throwErrno(errno, "Cannot move a private file into place as " + name);
}

bool isSingleComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

} // namespace

void PrivateSessionFile::write(std::string_view bytes, int folder, std::string_view name)
{
    if (!isSingleComponent(name))
        throwErrno(EINVAL, "A private file name must be one path component");
    std::string target(name);
    std::string temporary = std::string(temporaryPrefix) + Uuid::random().text();
    int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throwErrno(errno, "Cannot create a private file beside " + target);
    Descriptor file(fd);
    try {
        fillAndRename(bytes, folder, temporary, target, file);
    } catch (...) {
        file.discard();
        ::unlinkat(folder, temporary.c_str(), 0);
        throw;
    }
}

void PrivateSessionFile::write(std::string_view bytes, const std::filesystem::path &path)
{
    std::string name = path.filename().string();
    if (!isSingleComponent(name))
        throw std::system_error(std::make_error_code(std::errc::operation_not_supported),
                                "Cannot write a private file to " + path.string());
    std::filesystem::path parent = path.parent_path();
    if (parent.empty())
        parent = ".";
    int folder = ::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throwErrno(errno, "Cannot open the folder " + parent.string());
    Descriptor folderDescriptor(folder);
    write(bytes, folder, name);
}

} // namespace kit
