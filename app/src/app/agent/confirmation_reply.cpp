/*
 * Confirmation replies (confirmation_reply.h), relative to the folder opened without following a
 * symbolic link. An unnamed file is linked through its /proc/self/fd name, which needs no
 * privilege (linking by AT_EMPTY_PATH does); linkat and renameat2 both refuse an existing name.
 */
#include "app/agent/confirmation_reply.h"

#include "kit/files/posix_file.h"
#include "kit/base/uuid.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h> // renameat2
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

using kit::posix::Descriptor;

constexpr mode_t replyMode = 0600;

// The byte in the open file, with the exact mode whatever the umask took.
bool fill(int fd, char byte)
{
    ssize_t written = -1;
    do
        written = ::write(fd, &byte, 1);
    while (written < 0 && errno == EINTR);
    return written == 1 && ::fchmod(fd, replyMode) == 0;
}

// `unsupported` tells a file system without unnamed files from any other failure.
bool publishUnnamed(int folder, const std::string &name, char byte, bool &unsupported)
{
    Descriptor file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, replyMode));
    if (!file.valid()) {
        unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return false;
    }
    if (!fill(file.get(), byte))
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool publishRenamed(int folder, const std::string &name, char byte)
{
    const std::string temporary = name + "." + kit::Uuid::random().text() + ".tmp";
    Descriptor file(
        ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replyMode));
    if (!file.valid())
        return false;
    const bool published = fill(file.get(), byte) && ::renameat2(folder, temporary.c_str(), folder,
                                                                 name.c_str(), RENAME_NOREPLACE) == 0;
    if (!published)
        ::unlinkat(folder, temporary.c_str(), 0);
    return published;
}

Descriptor openFolder(const std::filesystem::path &folder)
{
    return Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

bool writeConfirmationReply(const std::filesystem::path &folder, const std::string &name, char byte,
                            std::optional<ReplyPublishing> only)
{
    Descriptor opened = openFolder(folder);
    if (!opened.valid())
        return false;
    if (only != ReplyPublishing::privateName) {
        bool unsupported = false;
        if (publishUnnamed(opened.get(), name, byte, unsupported))
            return true;
        if (only || !unsupported)
            return false;
    }
    return publishRenamed(opened.get(), name, byte);
}

} // namespace app
