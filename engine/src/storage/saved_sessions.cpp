/*
 * Saving, loading and listing whole sessions. A save is all or nothing: the settings writer
 * stages the file, and a refused value (one holding CR or LF) abandons the staged file.
 */
#include "storage/saved_sessions.h"

#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "base/strutils.h"
#include "settings/settings.h"
#include "storage/name_listing.h"
#include "storage/session_settings.h"

namespace {

constexpr char default_session[] = "Default Settings";

/* Byte order, with "Default Settings" before everything. */
int sessioncmp(const void *av, const void *bv)
{
    const char *a = *static_cast<char *const *>(av), *b = *static_cast<char *const *>(bv);
    const bool a_default = !strcmp(a, default_session), b_default = !strcmp(b, default_session);
    if (a_default || b_default)
        return b_default - a_default;
    return strcmp(a, b);
}

}  // namespace

char *save_settings(const char *sessionname, Conf *conf)
{
    char *message;
    settings_w *handle = open_settings_w(sessionname, &message);
    if (!handle)
        return message;
    if (!save_open_settings(settings_w_writer(handle), conf)) {
        abandon_settings_w(handle);
        return dupstr("Unable to save session: a setting holds a line break.");
    }
    return close_settings_w(handle);
}

bool load_settings(const char *sessionname, Conf *conf)
{
    settings_r *handle = open_settings_r(sessionname);
    const bool opened = handle != nullptr;
    load_open_settings(settings_r_source(handle), conf);
    close_settings_r(handle);
    return opened;
}

void get_sesslist(sesslist *list, bool allocate)
{
    if (!allocate) {
        for (int i = 0; i < list->nsessions; i++)
            sfree(list->sessions[i]);
        sfree(list->sessions);
        *list = {0, nullptr};
        return;
    }
    size_t capacity = 0;
    list->sessions = nullptr;
    list->nsessions = 0;
    sgrowarray(list->sessions, capacity, 0);
    list->sessions[list->nsessions++] = dupstr(default_session);
    name_listing *listing = enum_dir_start(StorageItem::SessionsDir);
    strbuf *name = strbuf_new();
    while (enum_dir_next(listing, name)) {
        if (strcmp(name->text, default_session)) {
            sgrowarray(list->sessions, capacity, static_cast<size_t>(list->nsessions));
            list->sessions[list->nsessions++] = dupstr(name->text);
        }
        strbuf_shrink_to(name, 0);
    }
    strbuf_free(name);
    enum_dir_finish(listing);
    qsort(list->sessions, static_cast<size_t>(list->nsessions), sizeof(char *), sessioncmp);
}
