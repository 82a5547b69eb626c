/*
 * The seam between the settings code and a storage backend: a SettingsSource answers the stored
 * text of a key, a SettingsWriter takes one key=value setting. On top of them sit the typed
 * readers and writers that the loader (settings/settings_load.cpp) and the writer
 * (settings/settings_save.cpp) use. A null source means no stored settings: defaults only.
 */
#pragma once

struct Filename;
struct FontSpec;

class SettingsSource {
public:
    virtual ~SettingsSource() = default;
    /* The stored text under exactly this key, or null; owned by the source. */
    virtual const char *lookup(const char *key) const = 0;
};

class SettingsWriter {
public:
    virtual ~SettingsWriter() = default;
    /* One setting; the value never holds a line break (write_setting_s refuses those). */
    virtual void write(const char *key, const char *value) = 0;
};

/* Owned copy (free with sfree) of the stored text, else the resource list's value
 * (settings/resource_list.h), else the platform's resource default, else null. */
char *read_setting_s(const SettingsSource *src, const char *key);
/* The leading decimal integer of the text read_setting_s finds, or defvalue when none. */
int read_setting_i(const SettingsSource *src, const char *key, int defvalue);
/* Owned records, or null when nothing is stored. */
Filename *read_setting_filename(const SettingsSource *src, const char *key);
FontSpec *read_setting_fontspec(const SettingsSource *src, const char *key);

/* False, writing nothing, for a value holding CR or LF: in a line-based file it would start a
 * forged setting of its own. */
bool write_setting_s(SettingsWriter *w, const char *key, const char *value);
void write_setting_i(SettingsWriter *w, const char *key, int value);
bool write_setting_filename(SettingsWriter *w, const char *key, const Filename *fn);
bool write_setting_fontspec(SettingsWriter *w, const char *key, const FontSpec *fs);

/* The C library's integer conversion of a stored text, saturated to the range of int. */
int settings_atoi(const char *text);
int saturate_int(long long value);
