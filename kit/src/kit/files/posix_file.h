/*
 * The POSIX pieces that kit's file writers share: errors carried as std::system_error with the
 * failing call's error number, a descriptor that closes once, whole writes and private folder
 * creation, the private-folder check and bounded reads (of open files and of files the user
 * chose), and the descriptor-relative pieces that never follow a link: folder opens checked by
 * identity, listings, the exclusive rename, tree removal and the path of an open descriptor. Used by the private file writer, the saved-sessions
 * store, the two trust stores, the upload source walk and the application's download staging.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace kit::posix {

[[noreturn]] void throwErrno(int error, const std::string &what);

// Owns a descriptor and closes it once: explicitly, reporting the error, or on destruction.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { discard(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

    // Closes, throwing `what` with the error number when close fails.
    void close(const std::string &what);
    // Closes, ignoring errors; a second call does nothing.
    void discard();

private:
    int fd_;
};

// Writes every byte, going on after short and interrupted writes; a write error, or a write that
// takes no byte (EIO), throws `what`.
void writeAll(int fd, std::string_view bytes, const std::string &what);

// Makes each missing folder of `folder` with mode 0700; existing ones stay as they are.
void createFolders(const std::filesystem::path &folder);

// True when the open folder is a directory of this user that nobody else may write to: no group
// or other write bit and no write grant beyond the owner's in its access ACL (an ACL that cannot
// be read or makes no sense counts as a grant).
bool isPrivateFolder(int folder);

// The rest of the file, read in pieces of at most 64 KiB; nothing once it holds more than `limit`
// bytes, so no more than `limit` + 1 bytes are ever read. A read error throws `what`.
std::optional<std::string> readAtMost(int fd, std::size_t limit, const std::string &what);

// The sentences a chosen file is refused with, each thrown as a ProfileError.
struct ChosenFileRefusals {
    // It cannot be opened; none throws the system's description after "Cannot open" and the path.
    std::optional<std::string> unopenable;
    // Not a regular file, or its status cannot be taken.
    std::string notRegular;
    // Its status gives more than the limit.
    std::string oversized;
    // More than the limit was read (it grew after its status was taken).
    std::string tooLarge;
};

// A file the user chose, whole: opened without blocking (a FIFO or a terminal chosen by mistake
// must not hang the caller), refused unless it is a regular file within `limit`, then read with
// readAtMost. A read error throws the system's description after "Cannot read" and the path.
std::string readChosenFile(const std::filesystem::path &path, std::size_t limit,
                           const ChosenFileRefusals &refusals);

// The same file: equal device and inode numbers.
bool sameFile(const struct stat &a, const struct stat &b);

// `name` in `parent` (or a path, with AT_FDCWD) opened as a folder for reading, never through a
// final link; invalid on failure, with errno set.
Descriptor openFolderAt(int parent, const char *name);
// The same, and only while it is still the file `seen`: a folder swapped in its place, or a link,
// gives an invalid descriptor.
Descriptor openSameFolderAt(int parent, const char *name, const struct stat &seen);

// The names in an open folder, hidden ones included and "." and ".." left out, in the order the
// file system lists them. A listing error throws `what` with its error number.
std::vector<std::string> folderNames(int folder, const std::string &what);

// Moves `from` in `fromFolder` to `to` in `toFolder` unless `to` exists (renameat2 with
// RENAME_NOREPLACE); neither end's link is followed. 0, or the error number: EEXIST for a taken
// name, EINVAL or ENOSYS where the file system or kernel has no such rename.
int renameExclusive(int fromFolder, const char *from, int toFolder, const char *to);

// Removes `name` in `parent` and, when it is a folder, everything inside it, through descriptors
// and never through a link; a link is removed itself. False when something stayed.
bool removeTreeAt(int parent, const char *name);
// Removes everything inside an open folder, the same way, and leaves the folder itself.
bool removeContents(int folder);

// The path the kernel keeps for an open descriptor (/proc/self/fd/N); nothing when it cannot be
// read, is not absolute, or belongs to a file that was deleted.
std::optional<std::string> pathOf(int fd);

} // namespace kit::posix
