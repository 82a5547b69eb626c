/*
 * prepareHelperStorageFolder (helper_storage_folder.h). The folder is checked through one
 * descriptor opened without following a link, as the trust stores check it before they write in
 * it (kit::posix::isPrivateFolder). Its mode is never changed: one that others may write to may
 * already hold what they put there.
 */
#include "app/session/helper_storage_folder.h"

#include "kit/files/posix_file.h"
#include "kit/base/profile_error.h"

#include <cerrno>
#include <fcntl.h>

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
    if (!kit::posix::isPrivateFolder(opened.get()))
        throw kit::ProfileError(foreignStorageFolder);
}

} // namespace app
