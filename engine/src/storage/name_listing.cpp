/*
 * The folder's entries in its own order (callers sort). Names are percent-decoded: "%" and
 * two hexadecimal digits give that byte, and any other "%" is kept as it stands.
 */
#include "storage/name_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/percent.h"
#include "base/strutils.h"
#include "storage/storage_files.h"

struct name_listing {
    DIR *dir; /* null: nothing to list */
};

namespace {

/* The same test a file must pass to be opened (storage_files.h), so every listed name loads. */
bool listable(DIR *dir, const char *name)
{
    if (strstartswith(name, storage_stage_prefix))
        return false;
    struct stat st;
    return fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && storage_refusal(st) == 0;
}

}  // namespace

name_listing *enum_dir_start(StorageItem folder)
{
    name_listing *listing = snew(name_listing);
    char *path = make_filename(folder, nullptr);
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    sfree(path);
    listing->dir = fd < 0 ? nullptr : fdopendir(fd);
    if (fd >= 0 && !listing->dir)
        close(fd);
    return listing;
}

bool enum_dir_next(name_listing *listing, strbuf *out)
{
    if (!listing->dir)
        return false;
    while (const struct dirent *entry = readdir(listing->dir)) {
        if (listable(listing->dir, entry->d_name)) {
            percent_decode_bs(BinarySink_UPCAST(out), ptrlen_from_asciz(entry->d_name));
            return true;
        }
    }
    return false;
}

void enum_dir_finish(name_listing *listing)
{
    if (listing->dir)
        closedir(listing->dir);
    sfree(listing);
}
