/*
 * Where the helper storage keeps each item: the storage root (ZIVADURO, the configuration
 * candidate, the older candidates), the per-item override variables, and the escaped file names
 * of sessions and authorities. Every path is worked out afresh at each call; nothing is cached.
 */
#pragma once

#include "base/strbuf.h"

enum class StorageItem {
    Root,
    HostKeys,        /* the host-key trust file */
    HostKeysRewrite, /* its rewrite file: the trust file's path + ".tmp" */
    HostKeysLock,    /* its lock file: the trust file's path + ".lock" */
    RandomSeed,
    SessionsDir,
    Session, /* one session's settings file, by name */
    HostCADir,
    HostCA, /* one authority record, by name */
};

/* A new path for the item; name is used (and may be null) only for Session and HostCA. */
char *make_filename(StorageItem item, const char *name);

/* Appends the escaped form of a session or authority name; null or empty is "Default Settings". */
void make_session_filename(const char *name, strbuf *out);
