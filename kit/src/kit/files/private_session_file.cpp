/*
 * PrivateSessionFile (private_session_file.h) on Linux: every step is relative to a folder
 * descriptor opened with O_PATH; the temporary file is opened exclusively without following
 * links; a private one's access ACL (system.posix_acl_access, inherited from a folder's default
 * ACL) is removed.
 */
#include "kit/files/private_session_file.h"

#include "kit/files/posix_file.h"
#include "kit/base/uuid.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace kit {

namespace {

using posix::Descriptor;
using posix::throwErrno;
using posix::writeAll;

void removeInheritedACL(int fd)
{
    if (::fremovexattr(fd, "system.posix_acl_access") == 0)
        return;
    // No list to remove, or a file system without ACLs.
    if (errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP)
        return;
    throwErrno(errno, "Cannot remove the inherited access list of a private file");
}

// The rename lives in the folder: until the folder is synced, a crash may bring back the old
// entry, or none. The folder descriptor may be an O_PATH one, which cannot be synced itself. A
// file system that cannot sync a folder at all (EINVAL) has nothing more to offer.
void syncFolder(int folder, const std::string &name)
{
    Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.get() < 0 || (::fsync(readable.get()) != 0 && errno != EINVAL))
        throwErrno(errno, "Cannot flush the folder of " + name + " to disk");
    readable.close("Cannot close the folder of " + name);
}

// The steps after the temporary file exists; any failure leaves it for the caller to remove.
void fillAndRename(std::string_view bytes, int folder, const std::string &temporary, const std::string &name,
                   Descriptor &file, mode_t mode)
{
    if (mode == PrivateSessionFile::privateMode) {
        if (::fchmod(file.get(), mode) != 0)
            throwErrno(errno, "Cannot set the permissions of a private file");
        removeInheritedACL(file.get());
    }
    writeAll(file.get(), bytes, "Cannot write a private file");
    if (::fsync(file.get()) != 0)
        throwErrno(errno, "Cannot flush a private file to disk");
    file.close("Cannot close a private file");
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        throwErrno(errno, "Cannot move a private file into place as " + name);
    syncFolder(folder, name);
}

bool isSingleComponent(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

} // namespace

void PrivateSessionFile::write(std::string_view bytes, int folder, std::string_view name,
                               std::string_view stagingPrefix, mode_t mode)
{
    if (!isSingleComponent(name))
        throwErrno(EINVAL, "A private file name must be one path component");
    std::string target(name);
    std::string temporary = std::string(stagingPrefix) + Uuid::random().text();
    int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throwErrno(errno, "Cannot create a private file beside " + target);
    Descriptor file(fd);
    try {
        fillAndRename(bytes, folder, temporary, target, file, mode);
    } catch (...) {
        file.discard();
        ::unlinkat(folder, temporary.c_str(), 0);
        throw;
    }
}

void PrivateSessionFile::write(std::string_view bytes, const std::filesystem::path &path, mode_t mode)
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
    write(bytes, folder, name, temporaryPrefix, mode);
}

} // namespace kit
