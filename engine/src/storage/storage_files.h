/*
 * Safe file access inside the helper storage: a file is always reached by name within an open
 * folder descriptor, never through a symbolic link, and accepted only when it is a regular file
 * owned by the real user. New contents are staged in the same folder and renamed into place.
 * Used by the settings, trust-file, authority and seed code of storage/.
 */
#pragma once

#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

#include "storage/storage_paths.h"

/* 0 when a file of this status may be used: a regular file (else EISDIR or EINVAL) owned by the
 * real user (else EPERM); otherwise the errno that refuses it. */
int storage_refusal(const struct stat &st);

/* The last component of path (inside it). */
const char *storage_leaf(const char *path);

/* The folder holding path, open for *at() calls (-1 with errno on failure); *leaf points at
 * the last component inside path. A path ending in "/" names no file (EISDIR). */
int storage_open_parent(const char *path, const char **leaf);

/* Makes the item's folder and every missing parent with mode 0700; null, or the message of
 * make_dir_path (platform/files.h). */
char *storage_make_dir(StorageItem folder);

/* An item's path with its folder held open: files are then reached by leaf within dirfd. */
struct StoragePlace {
    char *path;
    int dirfd; /* -1 when the folder could not be opened */
    const char *leaf; /* the last component, inside path */
};

/* The path is always formed; false, with errno set and dirfd -1, when the folder cannot be
 * opened. Close the place either way. */
bool storage_place_open(StoragePlace *place, StorageItem item, const char *name);
void storage_place_close(StoragePlace *place);
/* The same, making the storage root once when the folder is missing. When making it fails,
 * *root_error gets make_dir_path's message (owned) and the place holds nothing; otherwise
 * *root_error is null. */
bool storage_place_open_making_root(StoragePlace *place, StorageItem item, char **root_error);

/* openat() that never follows a link and never blocks, of a file that storage_refusal accepts;
 * -1 with errno on failure. */
int storage_openat(int dirfd, const char *leaf, int flags, mode_t mode);

/* storage_openat for reading, as a stream; null with errno on failure. */
FILE *storage_fopen_read(int dirfd, const char *leaf);

/* Names beginning with this are staging files, never sessions or authorities (escaping always
 * writes '~' as "%7E"), so listings skip them. */
constexpr char storage_stage_prefix[] = ".~";

/* New contents for a file in an open folder, written through fp and then put in place. */
struct StagedFile {
    int dirfd;
    char *stage_leaf;
    char *target_leaf;
    FILE *fp;
};

/* Which step of putting staged contents in place failed. */
enum class StageStep { Done, Write, Rename };

struct StageResult {
    StageStep failed_step;
    int error; /* errno of the failure */
};

/* Creates stage_leaf exclusively (mode 0600, never through a link) for replacing target_leaf;
 * 0, or the errno of the failure. */
int staged_create(StagedFile *sf, int dirfd, const char *stage_leaf, const char *target_leaf);
/* The same under a fresh hidden name beginning storage_stage_prefix. */
int staged_create_unique(StagedFile *sf, int dirfd, const char *target_leaf);
/* Flushes, syncs and renames the staged file over the target. On any failure (a write error
 * seen while writing included) the staged file is removed and the target is left as it was. */
StageResult staged_commit(StagedFile *sf);
/* Removes the staged file; the target is left as it was. */
void staged_abandon(StagedFile *sf);
