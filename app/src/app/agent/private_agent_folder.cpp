/*
 * The agent folder (private_agent_folder.h): mkdir, then fchmod through a no-follow descriptor,
 * since the umask may have taken bits from the mode mkdir was given.
 */
#include "app/agent/private_agent_folder.h"

#include "kit/files/posix_file.h"
#include "kit/base/uuid.h"

#include <tidewell/agent_folder.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace app {

std::filesystem::path freshAgentFolderPath()
{
    return std::string(tidewell::kAgentFolderPrefix) + kit::Uuid::random().text();
}

void createAgentFolder(const std::filesystem::path &folder)
{
    const std::string what = "Cannot create the agent folder " + folder.string();
    if (::mkdir(folder.c_str(), 0700) != 0)
        kit::posix::throwErrno(errno, what);
    kit::posix::Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.valid() || ::fchmod(opened.get(), 0700) != 0) {
        const int error = errno;
        removeAgentFolder(folder);
        kit::posix::throwErrno(error, what);
    }
}

void removeAgentFolder(const std::filesystem::path &folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace app
