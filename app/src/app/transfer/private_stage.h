/*
 * PrivateStage: a folder of exactly mode 0700 made under a fresh name in a folder the owner holds
 * open, and known afterwards only by its device and inode: it is opened and deleted through that
 * folder's descriptor and only while it is still the one made, so a folder or link swapped in
 * under its name is never entered or removed. The download stages and the upload resume folder
 * are such folders.
 */
#pragma once

#include "kit/files/posix_file.h"

#include <string>
#include <sys/stat.h>
#include <system_error>

namespace app {

// How the name of every download stage begins, beside a destination or inside an existing
// folder; a fresh UUID follows.
inline constexpr char downloadStagePrefix[] = ".tidewell-transfer-";

class PrivateStage {
public:
    // A failure of the making: `made` tells whether the folder existed for a moment (and was
    // removed again) or could not be created at all.
    struct Error : std::system_error {
        Error(int error, const std::string &what, bool made)
            : std::system_error(error, std::generic_category(), what), made(made)
        {
        }
        bool made;
    };

    // mkdirat(parent, name, 0700), then the mode set exactly through a descriptor of the new
    // folder, whatever the umask took away. `parent` must stay open for the stage's life; `path`
    // is what the stage is called in messages. Throws Error.
    PrivateStage(int parent, std::string name, const std::string &path);

    const std::string &name() const { return name_; }
    // The folder under the stage's name in its parent is still the one made.
    bool isInPlace() const;
    // `seen` is the stage (by device and inode).
    bool isStage(const struct stat &seen) const { return kit::posix::sameFile(seen, info_); }
    // The stage, opened for reading without following a link; invalid when it is gone or replaced.
    kit::posix::Descriptor open() const;
    // Deletes the stage with everything in it, through descriptors, while it is the one made.
    // Never fails; a second call does nothing.
    void remove() const noexcept;

private:
    int parent_;
    std::string name_;
    struct stat info_ {};
};

} // namespace app
