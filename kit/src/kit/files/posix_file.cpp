/*
 * The shared POSIX pieces of kit's file writers (posix_file.h).
 */
#include "kit/files/posix_file.h"

#include "kit/base/profile_error.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kit::posix {

void throwErrno(int error, const std::string &what)
{
    throw std::system_error(error, std::generic_category(), what);
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void Descriptor::close(const std::string &what)
{
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) // after EINTR the descriptor is gone
        throwErrno(errno, what);
}

void Descriptor::discard()
{
    if (int fd = std::exchange(fd_, -1); fd >= 0)
        ::close(fd);
}

void writeAll(int fd, std::string_view bytes, const std::string &what)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno(errno, what);
        if (n == 0) // no progress and no error: going on would never end
            throwErrno(EIO, what);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

namespace {

// The on-disk form of a POSIX ACL xattr: a version word, then tag, permission and holder.
constexpr std::uint32_t aclVersion = 2;
constexpr std::uint16_t aclUserObject = 0x01;
constexpr std::uint16_t aclWrite = 0x02;
constexpr std::size_t aclHeaderBytes = 4;
constexpr std::size_t aclEntryBytes = 8;

std::uint32_t littleEndian(const unsigned char *p, std::size_t bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = bytes; i-- > 0;)
        value = value << 8 | p[i];
    return value;
}

// True when an entry of the folder's access ACL beyond its owner's lets someone write. An ACL
// that cannot be read or makes no sense counts as a grant.
bool hasWriteGrant(int folder)
{
    unsigned char acl[aclHeaderBytes + 64 * aclEntryBytes];
    ssize_t size = ::fgetxattr(folder, "system.posix_acl_access", acl, sizeof acl);
    if (size < 0)
        return !(errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP);
    auto bytes = static_cast<std::size_t>(size);
    if (bytes < aclHeaderBytes || (bytes - aclHeaderBytes) % aclEntryBytes != 0 ||
        littleEndian(acl, 4) != aclVersion)
        return true;
    for (std::size_t at = aclHeaderBytes; at < bytes; at += aclEntryBytes) {
        auto tag = static_cast<std::uint16_t>(littleEndian(acl + at, 2));
        auto permissions = static_cast<std::uint16_t>(littleEndian(acl + at + 2, 2));
        if (tag != aclUserObject && (permissions & aclWrite) != 0)
            return true;
    }
    return false;
}

} // namespace

bool isPrivateFolder(int folder)
{
    struct stat st;
    return ::fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && !hasWriteGrant(folder);
}

std::optional<std::string> readAtMost(int fd, std::size_t limit, const std::string &what)
{
    const std::size_t wanted = limit + 1;
    std::string bytes;
    std::string piece(65'536, '\0');
    while (bytes.size() < wanted) {
        const std::size_t size = std::min(piece.size(), wanted - bytes.size());
        ssize_t n = ::read(fd, piece.data(), size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwErrno(errno, what);
        if (n == 0)
            return bytes;
        bytes.append(piece.data(), static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

std::string readChosenFile(const std::filesystem::path &path, std::size_t limit,
                           const ChosenFileRefusals &refusals)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        if (refusals.unopenable)
            throw ProfileError(*refusals.unopenable);
        throwErrno(errno, "Cannot open " + path.string());
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw ProfileError(refusals.notRegular);
    if (static_cast<std::uintmax_t>(st.st_size) > limit)
        throw ProfileError(refusals.oversized);
    std::optional<std::string> bytes = readAtMost(file.get(), limit, "Cannot read " + path.string());
    if (!bytes)
        throw ProfileError(refusals.tooLarge);
    return std::move(*bytes);
}

void createFolders(const std::filesystem::path &folder)
{
    std::filesystem::path prefix;
    for (const auto &component : folder) {
        prefix /= component;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            throwErrno(errno, "Cannot create the folder " + prefix.string());
    }
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Descriptor openFolderAt(int parent, const char *name)
{
    // Read access: Linux has no search-only open that fgetxattr and fdopendir accept.
    return Descriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

Descriptor openSameFolderAt(int parent, const char *name, const struct stat &seen)
{
    Descriptor folder = openFolderAt(parent, name);
    struct stat st;
    if (folder.valid() && (::fstat(folder.get(), &st) != 0 || !sameFile(st, seen))) {
        folder.discard();
        errno = ESTALE;
    }
    return folder;
}

std::vector<std::string> folderNames(int folder, const std::string &what)
{
    // fdopendir takes its descriptor, so it gets a copy; the copy shares the offset, hence the rewind.
    int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        throwErrno(errno, what);
    DIR *listing = ::fdopendir(copy);
    if (!listing) {
        int error = errno;
        ::close(copy);
        throwErrno(error, what);
    }
    ::rewinddir(listing);
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry)
            break;
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    int error = errno;
    ::closedir(listing);
    if (error != 0)
        throwErrno(error, what);
    return names;
}

int renameExclusive(int fromFolder, const char *from, int toFolder, const char *to)
{
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

bool removeTreeAt(int parent, const char *name)
{
    // unlinkat refuses a folder with EISDIR, so a link is never taken for the folder it names.
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR)
        return false;
    Descriptor folder = openFolderAt(parent, name);
    if (!folder.valid())
        return false;
    ::fchmod(folder.get(), S_IRWXU); // a folder left read-only could not be emptied
    bool emptied = removeContents(folder.get());
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && emptied;
}

bool removeContents(int folder)
{
    std::vector<std::string> names;
    try {
        names = folderNames(folder, "Cannot list a folder to remove");
    } catch (const std::system_error &) {
        return false;
    }
    bool all = true;
    for (const std::string &name : names)
        all = removeTreeAt(folder, name.c_str()) && all;
    return all;
}

std::optional<std::string> pathOf(int fd)
{
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    ssize_t n = ::readlink(link, path, sizeof path);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path || path[0] != '/')
        return std::nullopt;
    std::string text(path, static_cast<std::size_t>(n));
    if (text.ends_with(" (deleted)"))
        return std::nullopt;
    return text;
}

} // namespace kit::posix
