/*
 * Listing the names stored in a folder of the helper storage (sessions, authorities): each
 * entry that is a regular file of the user's, not a link, with its escaped name decoded.
 * Used by storage/session_settings and storage/host_ca_store.
 */
#pragma once

#include "base/strbuf.h"
#include "storage/storage_paths.h"

struct name_listing;

/* A handle is always returned; it lists nothing when the folder cannot be opened. */
name_listing *enum_dir_start(StorageItem folder);
/* Appends the next decoded name to out; false when the listing is over. */
bool enum_dir_next(name_listing *listing, strbuf *out);
void enum_dir_finish(name_listing *listing);
