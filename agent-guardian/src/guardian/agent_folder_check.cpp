/*
 * Agent folder checks (see agent_folder_check.h).
 */
#include "guardian/agent_folder_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "tidewell/agent_folder.h"

namespace guardian {

namespace {

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool uuid_shaped(const char *name)
{
    for (std::size_t i = 0; i < tidewell::kAgentFolderUuidLength; i++) {
        bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place ? name[i] != '-' : !is_hex_digit(name[i]))
            return false; // stops at the NUL
    }
    return name[tidewell::kAgentFolderUuidLength] == '\0';
}

} // namespace

bool agent_folder_name_ok(const char *path)
{
    if (path == nullptr)
        return false;
    if (std::strncmp(path, tidewell::kAgentFolderPrefix, tidewell::kAgentFolderPrefixLength) != 0)
        return false;
    return uuid_shaped(path + tidewell::kAgentFolderPrefixLength);
}

int open_agent_folder(const char *path, struct stat *status)
{
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, status) != 0 || status->st_uid != geteuid() || (status->st_mode & 0777) != 0700) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace guardian
