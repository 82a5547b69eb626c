/*
 * Whole sessions in the helper storage: a Conf saved to and loaded from a session's settings
 * file (settings/settings.h over storage/session_settings.h), and the sorted session list.
 */
#pragma once

struct Conf;

/* Null on success, else an owned message; a failed save keeps the old file. A Conf holding a
 * value with a line break is not saved at all. */
char *save_settings(const char *sessionname, Conf *conf);
/* Fills conf from the session's file, or with the defaults when it cannot be opened; true
 * when it could be opened. */
bool load_settings(const char *sessionname, Conf *conf);

struct sesslist {
    int nsessions;
    char **sessions; /* "Default Settings" first, then the stored names in byte order */
};

/* With allocate, fills list; without, frees what an earlier call filled. */
void get_sesslist(sesslist *list, bool allocate);
