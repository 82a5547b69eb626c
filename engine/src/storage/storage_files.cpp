/*
 * Descriptor-relative opening with the link, type and owner checks, and the staged rewrite:
 * exclusive creation, fsync before rename, then fsync of the folder so the rename lasts.
 */
#include "storage/storage_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/strutils.h"
#include "crypto/random.h"
#include "platform/files.h"

namespace {

/* Flushes, syncs and closes; 0, or the errno of the first failure. An earlier failed write
 * leaves only the stream's error flag, reported as EIO. */
int finish_writing(FILE *fp)
{
    int error = 0;
    if (ferror(fp))
        error = EIO;
    else if (fflush(fp) != 0 || fsync(fileno(fp)) != 0)
        error = errno;
    if (fclose(fp) != 0 && !error)
        error = errno;
    return error;
}

void staged_free(StagedFile *sf)
{
    sfree(sf->stage_leaf);
    sfree(sf->target_leaf);
    sf->stage_leaf = sf->target_leaf = nullptr;
    sf->fp = nullptr;
}

}  // namespace

int storage_refusal(const struct stat &st)
{
    if (const int error = not_regular(st))
        return error;
    if (st.st_uid != getuid())
        return EPERM;
    return 0;
}

const char *storage_leaf(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int storage_open_parent(const char *path, const char **leaf)
{
    const char *slash = strrchr(path, '/');
    *leaf = storage_leaf(path);
    if (!**leaf) {
        errno = EISDIR;
        return -1;
    }
    char *folder = !slash          ? dupstr(".")
                   : slash == path ? dupstr("/")
                                   : mkstr(make_ptrlen(path, slash - path));
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    sfree(folder);
    errno = error;
    return fd;
}

char *storage_make_dir(StorageItem folder)
{
    char *path = make_filename(folder, nullptr);
    char *error = make_dir_path(path, 0700);
    sfree(path);
    return error;
}

bool storage_place_open(StoragePlace *place, StorageItem item, const char *name)
{
    place->path = make_filename(item, name);
    place->dirfd = storage_open_parent(place->path, &place->leaf);
    return place->dirfd >= 0;
}

void storage_place_close(StoragePlace *place)
{
    if (place->dirfd >= 0)
        close(place->dirfd);
    sfree(place->path);
    *place = {nullptr, -1, nullptr};
}

bool storage_place_open_making_root(StoragePlace *place, StorageItem item, char **root_error)
{
    *root_error = nullptr;
    if (storage_place_open(place, item, nullptr) || errno != ENOENT)
        return place->dirfd >= 0;
    storage_place_close(place);
    *root_error = storage_make_dir(StorageItem::Root);
    return !*root_error && storage_place_open(place, item, nullptr);
}

int storage_openat(int dirfd, const char *leaf, int flags, mode_t mode)
{
    const int fd = openat(dirfd, leaf, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    const int error = fstat(fd, &st) < 0 ? errno : storage_refusal(st);
    if (error) {
        close(fd);
        errno = error;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE *storage_fopen_read(int dirfd, const char *leaf)
{
    const int fd = storage_openat(dirfd, leaf, O_RDONLY, 0);
    if (fd < 0)
        return nullptr;
    FILE *fp = fdopen(fd, "r");
    if (!fp) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return fp;
}

int staged_create(StagedFile *sf, int dirfd, const char *stage_leaf, const char *target_leaf)
{
    const int fd = openat(dirfd, stage_leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return errno;
    FILE *fp = fdopen(fd, "w");
    if (!fp) {
        const int error = errno;
        close(fd);
        unlinkat(dirfd, stage_leaf, 0);
        return error;
    }
    *sf = {dirfd, dupstr(stage_leaf), dupstr(target_leaf), fp};
    return 0;
}

int staged_create_unique(StagedFile *sf, int dirfd, const char *target_leaf)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; attempt++) {
        unsigned char noise[6];
        random_read(noise, sizeof(noise));
        /* Part of the target's name, for whoever finds a stage left by a crash; short enough
         * that any name that fits as a target fits as a stage too. */
        char *stage = dupprintf("%s%.200s.%02x%02x%02x%02x%02x%02x", storage_stage_prefix,
                                target_leaf, noise[0], noise[1], noise[2], noise[3], noise[4],
                                noise[5]);
        error = staged_create(sf, dirfd, stage, target_leaf);
        sfree(stage);
    }
    return error;
}

StageResult staged_commit(StagedFile *sf)
{
    StageResult result = {StageStep::Done, 0};
    if (const int error = finish_writing(sf->fp))
        result = {StageStep::Write, error};
    else if (renameat(sf->dirfd, sf->stage_leaf, sf->dirfd, sf->target_leaf) < 0)
        result = {StageStep::Rename, errno};
    else
        fsync(sf->dirfd);
    if (result.failed_step != StageStep::Done)
        unlinkat(sf->dirfd, sf->stage_leaf, 0);
    staged_free(sf);
    return result;
}

void staged_abandon(StagedFile *sf)
{
    fclose(sf->fp);
    unlinkat(sf->dirfd, sf->stage_leaf, 0);
    staged_free(sf);
}
