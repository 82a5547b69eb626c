/*
 * File services for the session log and the storage code: opening a file for writing (privately
 * with mode 0600), the log's open of a regular file only, asking whether writing would lose data,
 * and creating a directory path.
 */
#pragma once

#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>

#include "base/filename.h"

/* With is_private the file is created or truncated with mode 0600 and mode must start 'w'. */
FILE *f_open(const Filename *fn, const char *mode, bool is_private);
/* 0 when st is a regular file's, else the errno that refuses it: EISDIR for a folder, else
 * EINVAL. */
int not_regular(const struct stat &st);
/* For the session log: fn opened for writing (appending, or else emptied) only when it is a
 * regular file or nothing is there yet (then created with mode 0600). Never waits, and never
 * follows a dangling link to create its target: a FIFO, device, socket, folder or such a link
 * gives -1 with errno, as does a failed open. */
int open_regular_for_write(const Filename *fn, bool append);
/* True when fn names a regular file holding at least one byte. */
bool open_for_write_would_lose_data(const Filename *fn);
/* Creates every directory along path; null on success, else a new message naming the failure. */
char *make_dir_path(const char *path, mode_t mode);
