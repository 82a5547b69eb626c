/*
 * Lookup and rewrite of the host-key trust file. The rewrite happens only under a
 * non-waiting flock on the lock file, into a rewrite file created afresh (exclusively, mode
 * 0600, never through a link) and synced before it is renamed over the trust file, so readers
 * without the lock always see a whole file.
 */
#include "storage/host_keys.h"

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/strutils.h"
#include "storage/storage_files.h"
#include "storage/storage_paths.h"
#include "storage/stored_lines.h"

namespace {

constexpr char lock_refused[] = "Unable to lock host-key trust; key was not stored.";

/* Host names and key types are single words: a space, control byte or DEL in one could start a
 * forged identity or line. */
bool is_single_word(const char *text)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
        if (*p <= 0x20 || *p == 0x7F)
            return false;
    return true;
}

/* Null when the key can be stored as one line, else the refusal. */
char *refusal(const char *hostname, int port, const char *keytype, const char *key)
{
    if (!is_single_word(hostname))
        return dupstr("Unable to store host key: the host name holds a space or a control "
                      "character.");
    if (port < 0 || port > 65535)
        return dupprintf("Unable to store host key: port %d is outside 0–65535.", port);
    if (!is_single_word(keytype) || strchr(key, '\n'))
        return dupstr("Unable to store host key: the key does not fit on one line.");
    return nullptr;
}

/* Everything of a line before its key: "type@port:host ". */
char *identity_prefix(const char *hostname, int port, const char *keytype)
{
    return dupprintf("%s@%d:%s ", keytype, port, hostname);
}

/* The locked lock file's descriptor (the lock goes with it), or -1. */
int take_lock(int dirfd, const char *lock_leaf)
{
    const int fd = storage_openat(dirfd, lock_leaf, O_RDWR | O_CREAT, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) < 0 || st.st_nlink != 1 || flock(fd, LOCK_EX | LOCK_NB) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/* Opens the trust file's folder, making the storage root when it is missing, and locks.
 * Null on success, else the message. */
char *open_and_lock(StoragePlace *trust, const char *lock_leaf, int *lock_fd)
{
    *lock_fd = -1;
    char *root_error;
    storage_place_open_making_root(trust, StorageItem::HostKeys, &root_error);
    if (root_error) {
        char *message = dupprintf("Unable to lock host-key trust: %s", root_error);
        sfree(root_error);
        return message;
    }
    if (trust->dirfd >= 0)
        *lock_fd = take_lock(trust->dirfd, lock_leaf);
    return *lock_fd < 0 ? dupstr(lock_refused) : nullptr;
}

/* Copies the old file's lines, except the identity's, each ending in a line feed; false with
 * errno on a read failure (a missing file copies nothing). A line past the reader's bound is no
 * record and is not copied. */
bool copy_other_lines(const StoragePlace &trust, const char *prefix, FILE *out)
{
    FILE *in = storage_fopen_read(trust.dirfd, trust.leaf);
    if (!in)
        return errno == ENOENT;
    while (char *line = read_stored_line(in, trust.path)) {
        if (!strstartswith(line, prefix)) {
            fputs(line, out);
            if (!strendswith(line, "\n"))
                fputc('\n', out);
        }
        sfree(line);
    }
    const bool read_ok = !ferror(in);
    fclose(in);
    if (!read_ok)
        errno = EIO;
    return read_ok;
}

/* Writes the new trust file under the lock; null on success, else the message. */
char *rewrite(const StoragePlace &trust, const char *prefix, const char *key)
{
    char *rewrite_path = make_filename(StorageItem::HostKeysRewrite, nullptr);
    const char *rewrite_leaf = storage_leaf(rewrite_path);
    char *message = nullptr;
    /* A rewrite file left by a writer that died is stale: we hold the lock. */
    unlinkat(trust.dirfd, rewrite_leaf, 0);
    StagedFile staged;
    if (const int error = staged_create(&staged, trust.dirfd, rewrite_leaf, trust.leaf)) {
        message = dupprintf("Unable to store host key: open(\"%s\") returned '%s'", rewrite_path,
                            strerror(error));
    } else if (!copy_other_lines(trust, prefix, staged.fp)) {
        message = dupprintf("Unable to store host key: reading \"%s\" returned '%s'", trust.path,
                            strerror(errno));
        staged_abandon(&staged);
    } else {
        fprintf(staged.fp, "%s%s\n", prefix, key);
        const StageResult result = staged_commit(&staged);
        if (result.failed_step == StageStep::Write)
            message = dupprintf("Unable to store host key: write(\"%s\") returned '%s'",
                                rewrite_path, strerror(result.error));
        else if (result.failed_step == StageStep::Rename)
            message = dupprintf("Unable to store host key: rename(\"%s\",\"%s\") returned '%s'",
                                rewrite_path, trust.path, strerror(result.error));
    }
    sfree(rewrite_path);
    return message;
}

}  // namespace

HostKeyCheck check_stored_host_key(const char *hostname, int port, const char *keytype,
                                   const char *key)
{
    StoragePlace trust;
    FILE *fp = storage_place_open(&trust, StorageItem::HostKeys, nullptr)
                   ? storage_fopen_read(trust.dirfd, trust.leaf)
                   : nullptr;
    if (!fp) {
        storage_place_close(&trust);
        return HOSTKEY_ABSENT;
    }
    char *prefix = identity_prefix(hostname, port, keytype);
    HostKeyCheck result = HOSTKEY_ABSENT;
    while (char *line = read_stored_line(fp, trust.path)) {
        line[strcspn(line, "\n")] = '\0';
        if (strstartswith(line, prefix))
            result = !strcmp(line + strlen(prefix), key) ? HOSTKEY_MATCH : HOSTKEY_DIFFERENT;
        sfree(line);
        if (result != HOSTKEY_ABSENT)
            break;
    }
    fclose(fp);
    storage_place_close(&trust);
    sfree(prefix);
    return result;
}

bool have_ssh_host_key(const char *hostname, int port, const char *keytype)
{
    return check_stored_host_key(hostname, port, keytype, "") != HOSTKEY_ABSENT;
}

char *store_host_key(const char *hostname, int port, const char *keytype, const char *key)
{
    if (char *message = refusal(hostname, port, keytype, key))
        return message;
    char *lock_path = make_filename(StorageItem::HostKeysLock, nullptr);
    StoragePlace trust;
    int lock_fd;
    char *message = open_and_lock(&trust, storage_leaf(lock_path), &lock_fd);
    if (!message) {
        char *prefix = identity_prefix(hostname, port, keytype);
        message = rewrite(trust, prefix, key);
        sfree(prefix);
        close(lock_fd); /* releases the lock; the lock file stays */
    }
    storage_place_close(&trust);
    sfree(lock_path);
    return message;
}
