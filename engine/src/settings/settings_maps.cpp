/*
 * Reading and writing the map and key-set forms of settings over settings/settings_io.h.
 * A backslash makes the next character literal, so an escaped backslash before a separator
 * still ends the item.
 */
#include "settings/settings_maps.h"

#include <cstring>

#include "base/memory.h"
#include "base/strbuf.h"
#include "base/strutils.h"
#include "conf/conf.h"
#include "settings/settings_io.h"

namespace {

/* A forwarding rule whose key holds a 'D' is dynamic: kept as an "L" key with the value "D". */
void store_forwarding(Conf *conf, char *key, const char *value)
{
    if (char *d = strchr(key, 'D')) {
        *d = 'L';
        value = "D";
    }
    conf_set_str_str(conf, CONF_PortForwardings, key, value);
}

void clear_map(Conf *conf, ConfKey key)
{
    while (const char *subkey = conf_get_str_nthstrkey(conf, key, 0)) {
        char *copy = dupstr(subkey);
        conf_del_str_str(conf, key, copy);
        sfree(copy);
    }
}

/* One item, from p up to an unescaped ','; returns where the next item starts. The key ends at
 * the first unescaped '='; the value is what follows the last one. */
const char *read_item(const char *p, strbuf *key, strbuf *value)
{
    strbuf *into = key;
    while (*p && *p != ',') {
        char c = *p++;
        if (c == '\\') {
            if (!*p)
                break; /* a lone backslash at the end escapes nothing */
            c = *p++;
        } else if (c == '=') {
            strbuf_shrink_to(value, 0);
            into = value;
            continue;
        }
        put_byte(into, static_cast<unsigned char>(c));
    }
    return *p == ',' ? p + 1 : p;
}

void put_escaped(strbuf *out, const char *text)
{
    for (const char *p = text; *p; p++) {
        if (*p == ',' || *p == '=' || *p == '\\')
            put_byte(out, '\\');
        put_byte(out, static_cast<unsigned char>(*p));
    }
}

}  // namespace

bool gppmap(const SettingsSource *src, const char *name, Conf *conf, ConfKey key)
{
    clear_map(conf, key);
    char *text = read_setting_s(src, name);
    if (!text)
        return false;

    strbuf *item_key = strbuf_new();
    strbuf *item_value = strbuf_new();
    for (const char *p = text; *p;) {
        strbuf_shrink_to(item_key, 0);
        strbuf_shrink_to(item_value, 0);
        p = read_item(p, item_key, item_value);
        if (key == CONF_PortForwardings)
            store_forwarding(conf, item_key->text, item_value->text);
        else
            conf_set_str_str(conf, key, item_key->text, item_value->text);
    }
    strbuf_free(item_key);
    strbuf_free(item_value);
    burnstr(text);
    return true;
}

bool wmap(SettingsWriter *w, const char *name, Conf *conf, ConfKey key, bool with_values)
{
    strbuf *out = strbuf_new();
    const char *subkey = nullptr;
    const char *sep = "";
    while (const char *value = conf_get_str_strs(conf, key, subkey, &subkey)) {
        put_datapl(out, ptrlen_from_asciz(sep));
        sep = ",";
        if (key == CONF_PortForwardings && !strcmp(value, "D")) {
            char *dynamic_key = dupstr(subkey);
            if (char *l = strchr(dynamic_key, 'L'))
                *l = 'D';
            put_escaped(out, dynamic_key);
            sfree(dynamic_key);
            value = "";
        } else {
            put_escaped(out, subkey);
        }
        if (with_values) {
            put_byte(out, '=');
            put_escaped(out, value);
        }
    }
    const bool written = write_setting_s(w, name, out->text);
    strbuf_free(out);
    return written;
}
