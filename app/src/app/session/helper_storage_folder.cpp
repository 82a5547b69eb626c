/*
 * prepareHelperStorageFolder (helper_storage_folder.h). The folder is checked and its mode set
 * through one descriptor opened without following a link, so nothing can be swapped in between
 * the check and the chmod.
 */
#include "app/session/helper_storage_folder.h"

#include "kit/files/posix_file.h"
#include "kit/base/profile_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

void prepareHelperStorageFolder(const std::filesystem::path &folder)
{
    kit::posix::createFolders(folder);
    kit::posix::Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.valid()) {
        // A link, or something that is no folder, is refused as not ours.
        if (errno == ELOOP || errno == ENOTDIR)
            throw kit::ProfileError(foreignStorageFolder);
        kit::posix::throwErrno(errno, "Cannot open the helper storage folder " + folder.string());
    }
    struct stat st;
    if (::fstat(opened.get(), &st) != 0)
        kit::posix::throwErrno(errno, "Cannot inspect the helper storage folder " + folder.string());
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw kit::ProfileError(foreignStorageFolder);
    if (::fchmod(opened.get(), 0700) != 0)
        kit::posix::throwErrno(errno, "Cannot make the helper storage folder private " + folder.string());
}

} // namespace app
