/*
 * Session settings files of the helper storage: one "key=value" line per setting. A write
 * handle is a SettingsWriter and a read handle a SettingsSource (settings/settings_io.h), so the
 * typed write_setting_* and read_setting_* functions and the settings loader work on them.
 */
#pragma once

#include "base/strbuf.h"
#include "settings/settings_io.h"

struct settings_w;
struct settings_r;

/* Makes the root and the sessions folder, then stages the new file; null with an owned
 * *errmsg on failure. Nothing on disk changes until close_settings_w. */
settings_w *open_settings_w(const char *sessionname, char **errmsg);
SettingsWriter *settings_w_writer(settings_w *handle);
/* Puts the written settings in place of the old file; null, or an owned message when they
 * could not be written (the old file is then kept). Frees the handle. */
char *close_settings_w(settings_w *handle);
/* Drops everything written; the old file is kept. Frees the handle. */
void abandon_settings_w(settings_w *handle);

/* Every setting of the session's file, or null when it cannot be opened. */
settings_r *open_settings_r(const char *sessionname);
/* Null-safe: a null handle is a source with no settings. */
const SettingsSource *settings_r_source(const settings_r *handle);
void close_settings_r(settings_r *handle);

/* Removes the session's file; errors are ignored. */
void del_settings(const char *sessionname);

/* The stored session names are listed by enum_dir_start(StorageItem::SessionsDir). */
