/*
 * KeyWorkFolder (key_work_folder.h): mkdir with 0700 under a fresh name, and removal of the whole
 * folder on the way out.
 */
#include "app/keys/key_work_folder.h"

#include "app/keys/key_tool.h"

#include "kit/files/posix_file.h"
#include "kit/base/uuid.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace app {

KeyWorkFolder::KeyWorkFolder(const std::filesystem::path &destination)
    : path_(destination.parent_path() / (std::string(KeyTool::workFolderPrefix) + kit::Uuid::random().text()))
{
    if (::mkdir(path_.c_str(), 0700) != 0)
        kit::posix::throwErrno(errno,
                               "Cannot create a key work folder in " + destination.parent_path().string());
}

KeyWorkFolder::~KeyWorkFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string KeyWorkFolder::file(std::string_view name) const { return (path_ / name).string(); }

} // namespace app
