/*
 * The POSIX pieces that kit's file writers share: errors carried as std::system_error with the
 * failing call's error number, a descriptor that closes once, whole writes and private folder
 * creation, the private-folder check and bounded reads. Used by the private file writer, the
 * saved-sessions store and the two trust stores.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// The rest of the file, read in pieces; nothing once it holds more than `limit` bytes, so a huge
// file is never read whole. A read error throws `what`.
std::optional<std::string> readAtMost(int fd, std::size_t limit, const std::string &what);

} // namespace kit::posix
