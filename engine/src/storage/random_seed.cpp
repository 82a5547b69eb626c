/*
 * Seed reading and writing through the storage's safe opening (storage/storage_files.h): the
 * seed file is created with mode 0600 and never reached through a link. Buffers that held
 * seed bytes are wiped.
 */
#include "storage/random_seed.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/memory.h"
#include "storage/storage_files.h"

namespace {

constexpr size_t seed_piece = 512;

/* The open seed file, making the root when its folder is missing; -1 after reporting. */
int open_for_writing(StoragePlace *place)
{
    char *root_error;
    const int fd = storage_place_open_making_root(place, StorageItem::RandomSeed, &root_error)
                       ? storage_openat(place->dirfd, place->leaf, O_WRONLY | O_CREAT, 0600)
                       : -1;
    if (root_error) {
        nonfatal("Unable to write random seed: %s", root_error);
        sfree(root_error);
    } else if (fd < 0) {
        nonfatal("Unable to write random seed: open(\"%s\") returned '%s'", place->path,
                 strerror(errno));
    }
    return fd;
}

bool write_all(int fd, const unsigned char *data, size_t len)
{
    while (len > 0) {
        const ssize_t n = write(fd, data, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            nonfatal("Unable to write random seed: write returned '%s'",
                     strerror(n < 0 ? errno : EIO));
            return false;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void read_random_seed(seed_consumer_fn consumer, void *ctx)
{
    StoragePlace place;
    const int fd = storage_place_open(&place, StorageItem::RandomSeed, nullptr)
                       ? storage_openat(place.dirfd, place.leaf, O_RDONLY, 0)
                       : -1;
    storage_place_close(&place);
    if (fd < 0)
        return;
    unsigned char piece[seed_piece];
    for (;;) {
        const ssize_t n = read(fd, piece, sizeof(piece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        consumer(ctx, piece, static_cast<size_t>(n));
    }
    smemclr(piece, sizeof(piece));
    close(fd);
}

bool write_random_seed(const void *data, size_t len)
{
    StoragePlace place;
    const int fd = open_for_writing(&place);
    storage_place_close(&place);
    if (fd < 0)
        return false;
    const bool written = write_all(fd, static_cast<const unsigned char *>(data), len);
    close(fd);
    return written;
}
