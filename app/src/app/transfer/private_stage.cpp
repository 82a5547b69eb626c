/*
 * PrivateStage (private_stage.h).
 */
#include "app/transfer/private_stage.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace posix = kit::posix;

PrivateStage::PrivateStage(int parent, std::string name, const std::string &path)
    : parent_(parent), name_(std::move(name))
{
    if (::mkdirat(parent_, name_.c_str(), 0700) != 0)
        throw Error(errno, "Cannot create the folder " + path, false);
    posix::Descriptor stage;
    if (::fstatat(parent_, name_.c_str(), &info_, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(stage = posix::openSameFolderAt(parent_, name_.c_str(), info_)).valid() ||
        ::fchmod(stage.get(), 0700) != 0) {
        const int error = errno;
        ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
        throw Error(error, "Cannot open the folder " + path, true);
    }
}

bool PrivateStage::isInPlace() const
{
    struct stat now;
    return ::fstatat(parent_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && isStage(now);
}

posix::Descriptor PrivateStage::open() const
{
    return posix::openSameFolderAt(parent_, name_.c_str(), info_);
}

void PrivateStage::remove() const noexcept
{
    const posix::Descriptor stage = open();
    if (!stage.valid())
        return;
    posix::removeContents(stage.get());
    ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR);
}

} // namespace app
