/*
 * Session settings files: the writer stages a new file beside the old one and renames it into
 * place only when every line was written, so a failed save never leaves a truncated file; the
 * reader takes the whole file at once into a set of pairs (settings/setting_pairs.h), first
 * occurrence winning.
 */
#include "storage/session_settings.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <new>
#include <unistd.h>

#include "base/memory.h"
#include "base/strutils.h"
#include "settings/setting_pairs.h"
#include "storage/storage_files.h"
#include "storage/stored_lines.h"

namespace {

/* Adds the pair of one line; a line without "=" or a repeated key adds nothing. */
void add_line(setting_pairs *pairs, const char *line)
{
    const char *eq = strchr(line, '=');
    if (eq)
        setting_pairs_put(pairs, make_ptrlen(line, eq - line),
                          make_ptrlen(eq + 1, strcspn(eq + 1, "\r\n")), PairClash::KeepFirst);
}

/* Makes the root and then the sessions folder; null, or the message for the first failure. */
char *make_folders()
{
    for (StorageItem folder : {StorageItem::Root, StorageItem::SessionsDir}) {
        if (char *error = storage_make_dir(folder)) {
            char *message = dupprintf("Unable to save session: %s", error);
            sfree(error);
            return message;
        }
    }
    return nullptr;
}

}  // namespace

struct settings_w final : SettingsWriter {
    StoragePlace place = {nullptr, -1, nullptr};
    StagedFile staged = {};

    ~settings_w() override { storage_place_close(&place); }

    void write(const char *key, const char *value) override
    {
        kx_assert(!strpbrk(value, "\r\n"));
        fprintf(staged.fp, "%s=%s\n", key, value);
    }
};

struct settings_r final : SettingsSource {
    setting_pairs *pairs = setting_pairs_new();

    ~settings_r() override { setting_pairs_free(pairs); }

    const char *lookup(const char *key) const override { return setting_pairs_get(pairs, key); }
};

namespace {

/* The handles are classes with virtual functions, placed in the engine's allocator. */
template <typename T> T *new_handle()
{
    return new (snew(T)) T;
}

template <typename T> void free_handle(T *handle)
{
    handle->~T();
    sfree(handle);
}

}  // namespace

settings_w *open_settings_w(const char *sessionname, char **errmsg)
{
    *errmsg = make_folders();
    if (*errmsg)
        return nullptr;
    settings_w *handle = new_handle<settings_w>();
    StoragePlace &place = handle->place;
    const int error = !storage_place_open(&place, StorageItem::Session, sessionname)
                          ? errno
                          : staged_create_unique(&handle->staged, place.dirfd, place.leaf);
    if (!error)
        return handle;
    *errmsg = dupprintf("Unable to save session: open(\"%s\") returned '%s'", place.path,
                        strerror(error));
    free_handle(handle);
    return nullptr;
}

SettingsWriter *settings_w_writer(settings_w *handle)
{
    return handle;
}

char *close_settings_w(settings_w *handle)
{
    const StageResult result = staged_commit(&handle->staged);
    const char *path = handle->place.path;
    char *message = nullptr;
    if (result.failed_step == StageStep::Write)
        message = dupprintf("Unable to save session: write(\"%s\") returned '%s'", path,
                            strerror(result.error));
    else if (result.failed_step == StageStep::Rename)
        message = dupprintf("Unable to save session: rename(\"%s\") returned '%s'", path,
                            strerror(result.error));
    free_handle(handle);
    return message;
}

void abandon_settings_w(settings_w *handle)
{
    staged_abandon(&handle->staged);
    free_handle(handle);
}

settings_r *open_settings_r(const char *sessionname)
{
    StoragePlace place;
    FILE *fp = storage_place_open(&place, StorageItem::Session, sessionname)
                   ? storage_fopen_read(place.dirfd, place.leaf)
                   : nullptr;
    settings_r *handle = nullptr;
    if (fp) {
        handle = new_handle<settings_r>();
        while (char *line = read_stored_line(fp, place.path)) {
            add_line(handle->pairs, line);
            burnstr(line);
        }
        fclose(fp);
    }
    storage_place_close(&place);
    return handle;
}

const SettingsSource *settings_r_source(const settings_r *handle)
{
    return handle;
}

void close_settings_r(settings_r *handle)
{
    if (handle)
        free_handle(handle);
}

void del_settings(const char *sessionname)
{
    StoragePlace place;
    if (storage_place_open(&place, StorageItem::Session, sessionname))
        unlinkat(place.dirfd, place.leaf, 0);
    storage_place_close(&place);
}
