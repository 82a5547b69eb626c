/*
 * Folder clean-up (see folder_cleanup.h).
 */
#include "guardian/folder_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace guardian {

namespace {

bool is_dot_entry(const char *name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

void remove_entry(int folder_fd, const char *name)
{
    struct stat status {};
    if (fstatat(folder_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        unlinkat(folder_fd, name, 0);
        return;
    }
    int subfolder_fd = openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (subfolder_fd >= 0) {
        clear_directory(subfolder_fd);
        close(subfolder_fd);
    }
    unlinkat(folder_fd, name, AT_REMOVEDIR);
}

} // namespace

void clear_directory(int folder_fd)
{
    int listing_fd = fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
    if (listing_fd < 0)
        return;
    DIR *listing = fdopendir(listing_fd);
    if (listing == nullptr) {
        close(listing_fd);
        return;
    }
    while (struct dirent *entry = readdir(listing))
        if (!is_dot_entry(entry->d_name))
            remove_entry(folder_fd, entry->d_name);
    closedir(listing);
}

void remove_folder_if_unchanged(const char *path, const struct stat &seen_at_start)
{
    struct stat now {};
    if (lstat(path, &now) != 0)
        return;
    if (now.st_dev != seen_at_start.st_dev || now.st_ino != seen_at_start.st_ino || !S_ISDIR(now.st_mode))
        return;
    rmdir(path);
}

} // namespace guardian
