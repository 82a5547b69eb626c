/*
 * Default settings from the helper storage (stored_defaults.h), through the engine's Conf and
 * session settings loader.
 */
#include "helper/stored_defaults.h"

#include "tidewell/internal/configuration.h"
#include "tidewell/internal/memory.h"
#include "tidewell/internal/storage.h"

namespace helper {

StoredDefaults::StoredDefaults() : conf_(conf_new()) { load_settings("Default Settings", conf_); }

StoredDefaults::~StoredDefaults() { conf_free(conf_); }

bool StoredDefaults::flag(ConfKey key) const { return conf_get_bool(conf_, key); }

int StoredDefaults::integer(ConfKey key) const { return conf_get_int(conf_, key); }

std::string StoredDefaults::text(ConfKey key) const
{
    bool utf8 = false;
    const char *value = conf_key_info[key].value_type == CONF_TYPE_UTF8 ? conf_get_utf8(conf_, key)
                        : conf_key_info[key].value_type == CONF_TYPE_STR_AMBI
                            ? conf_get_str_ambi(conf_, key, &utf8)
                            : conf_get_str(conf_, key);
    return value ? value : "";
}

std::vector<std::string> StoredDefaults::preferenceList(ConfKey key) const
{
    const PrefList &list = key == CONF_Cipher    ? cipher_prefs
                           : key == CONF_KEX     ? kex_prefs
                           : key == CONF_HostKey ? hostkey_prefs
                                                 : gsslib_prefs;
    char *joined = prefs_to_str(conf_, key, list);
    std::vector<std::string> names;
    std::string piece;
    for (const char *c = joined;; c++) {
        if (*c == ',' || *c == '\0') {
            if (!piece.empty())
                names.push_back(piece);
            piece.clear();
            if (*c == '\0')
                break;
        } else {
            piece += *c;
        }
    }
    sfree(joined);
    return names;
}

std::vector<std::pair<std::string, std::string>> StoredDefaults::map(ConfKey key) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    const char *subkey = nullptr;
    for (const char *value = conf_get_str_strs(conf_, key, nullptr, &subkey); value;
         value = conf_get_str_strs(conf_, key, subkey, &subkey))
        entries.emplace_back(subkey, value);
    return entries;
}

} // namespace helper
