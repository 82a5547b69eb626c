/*
 * Typed reading and writing of single settings over a SettingsSource or SettingsWriter, with
 * the fallbacks a missing setting takes (settings/platform_defaults.h). Fonts are stored under
 * the key with "Name" appended; file names as their path.
 */
#include "settings/settings_io.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/filename.h"
#include "base/memory.h"
#include "base/strutils.h"
#include "settings/platform_defaults.h"
#include "settings/resource_list.h"

namespace {

/* Setting names are short constants; a longer one is a programming error. */
struct SettingName {
    char text[64];
};

SettingName suffixed(const char *key, const char *suffix)
{
    SettingName name;
    const int n = snprintf(name.text, sizeof(name.text), "%s%s", key, suffix);
    kx_assert(n >= 0 && static_cast<size_t>(n) < sizeof(name.text));
    return name;
}

}  // namespace

char *read_setting_s(const SettingsSource *src, const char *key)
{
    if (src)
        if (const char *value = src->lookup(key))
            return dupstr(value);
    if (const char *value = resource_lookup(key))
        return dupstr(value);
    return x_get_default(key);
}

int saturate_int(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

int settings_atoi(const char *text)
{
    return saturate_int(strtoll(text, nullptr, 10));
}

int read_setting_i(const SettingsSource *src, const char *key, int defvalue)
{
    char *text = read_setting_s(src, key);
    if (!text)
        return defvalue;
    const int value = settings_atoi(text);
    sfree(text);
    return value;
}

Filename *read_setting_filename(const SettingsSource *src, const char *key)
{
    char *text = read_setting_s(src, key);
    if (!text)
        return nullptr;
    Filename *fn = filename_from_str(text);
    sfree(text);
    return fn;
}

FontSpec *read_setting_fontspec(const SettingsSource *src, const char *key)
{
    const SettingName name_key = suffixed(key, "Name");
    if (char *name = read_setting_s(src, name_key.text)) {
        FontSpec *fs = fontspec_new(name);
        sfree(name);
        return fs;
    }
    /* An older form kept only a server-side font name under the key itself. */
    char *old = read_setting_s(src, key);
    FontSpec *fs = nullptr;
    if (old && *old) {
        char *name = dupcat("server:", old);
        fs = fontspec_new(name);
        sfree(name);
    }
    sfree(old);
    return fs;
}

bool write_setting_s(SettingsWriter *w, const char *key, const char *value)
{
    if (strpbrk(value, "\r\n"))
        return false;
    w->write(key, value);
    return true;
}

void write_setting_i(SettingsWriter *w, const char *key, int value)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    w->write(key, text);
}

bool write_setting_filename(SettingsWriter *w, const char *key, const Filename *fn)
{
    return write_setting_s(w, key, filename_to_str(fn));
}

bool write_setting_fontspec(SettingsWriter *w, const char *key, const FontSpec *fs)
{
    return write_setting_s(w, suffixed(key, "Name").text, fs->name);
}
