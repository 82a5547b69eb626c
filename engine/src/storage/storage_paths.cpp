/*
 * Storage root resolution and the item table: each item is an override variable, or else a
 * suffix on the path of the item it lives in. Session and authority names are escaped so that
 * any name is one safe file name.
 */
#include "storage/storage_paths.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/strutils.h"

namespace {

bool path_exists(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

/* The configuration candidate wins when it exists; a fresh installation uses the older place. */
char *resolve_root()
{
    if (const char *explicit_root = getenv("ZIVADURO"))
        return dupstr(explicit_root);

    const char *home = getenv("HOME");
    const struct passwd *pw = getpwuid(getuid());
    const char *pw_home = pw && pw->pw_dir ? pw->pw_dir : nullptr;

    const char *xdg = getenv("XDG_CONFIG_HOME");
    char *config = xdg && *xdg ? dupcat(xdg, "/morva")
                               : dupcat(home ? home : pw_home ? pw_home : "", "/.config/morva");
    if (path_exists(config))
        return config;
    sfree(config);

    char *older[] = {
        home ? dupcat(home, "/.morva") : nullptr,
        pw_home ? dupcat(pw_home, "/.morva") : nullptr,
        dupstr("/.morva"),
    };
    constexpr int count = sizeof(older) / sizeof(*older);
    int pick = -1;
    for (int i = 0; i < count && pick < 0; i++)
        if (older[i] && path_exists(older[i]))
            pick = i;
    for (int i = 0; i < count && pick < 0; i++)
        if (older[i])
            pick = i;
    char *root = older[pick];
    older[pick] = nullptr;
    for (char *candidate : older)
        sfree(candidate);
    return root;
}

struct ItemPlace {
    StorageItem item;
    const char *override_variable; /* null: none */
    StorageItem parent;
    const char *suffix; /* appended to the parent's path; "/" for a named item */
};

constexpr ItemPlace item_places[] = {
    {StorageItem::HostKeys, "MORVASSHHOSTKEYS", StorageItem::Root, "/sshhostkeys"},
    {StorageItem::HostKeysRewrite, nullptr, StorageItem::HostKeys, ".tmp"},
    {StorageItem::HostKeysLock, nullptr, StorageItem::HostKeys, ".lock"},
    {StorageItem::RandomSeed, "MORVARANDOMSEED", StorageItem::Root, "/randomseed"},
    {StorageItem::SessionsDir, "MORVASESSIONS", StorageItem::Root, "/sessions"},
    {StorageItem::Session, nullptr, StorageItem::SessionsDir, "/"},
    {StorageItem::HostCADir, "MORVASSHHOSTCAS", StorageItem::Root, "/sshhostcas"},
    {StorageItem::HostCA, nullptr, StorageItem::HostCADir, "/"},
};

bool is_named(StorageItem item)
{
    return item == StorageItem::Session || item == StorageItem::HostCA;
}

bool kept_as_is(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c && strchr("+-.@_", c));
}

}  // namespace

char *make_filename(StorageItem item, const char *name)
{
    if (item == StorageItem::Root)
        return resolve_root();
    for (const ItemPlace &place : item_places) {
        if (place.item != item)
            continue;
        if (place.override_variable)
            if (const char *value = getenv(place.override_variable))
                return dupstr(value);
        strbuf *path = strbuf_new();
        char *parent = make_filename(place.parent, nullptr);
        put_datapl(path, ptrlen_from_asciz(parent));
        put_datapl(path, ptrlen_from_asciz(place.suffix));
        sfree(parent);
        if (is_named(item))
            make_session_filename(name, path);
        return strbuf_to_str(path);
    }
    kx_assert(false && "storage item");
    return nullptr;
}

void make_session_filename(const char *name, strbuf *out)
{
    if (!name || !*name)
        name = "Default Settings";
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
        if (kept_as_is(*p))
            put_byte(out, *p);
        else
            put_fmt(out, "%%%02X", *p);
    }
}
