/*
 * The configuration store: a tree234 of entries ordered by key index, then subkey, with every
 * access checked against the key table; keys without subkeys are also found by index, since
 * the paint pass reads some on every run. Texts are wiped when freed, since the store holds
 * passwords. Also the store's byte-stream form, written and read through marshal/.
 */
#include "conf/conf.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "base/filename.h"
#include "base/marshal.h"
#include "base/memory.h"
#include "base/strutils.h"
#include "base/tree234.h"

namespace {

union ConfSubkey {
    int i;
    char *s;
};

union ConfValue {
    bool boolval;
    int intval;
    struct {
        char *str;
        bool utf8;
    } stringval;
    Filename *fileval;
    FontSpec *fontval;
};

struct ConfEntry {
    ConfKey key;
    ConfSubkey subkey;
    ConfValue value;
};

const ConfKeyInfo &info(ConfKey key)
{
    kx_assert(key >= 0 && key < CONF_N_KEYS);
    return conf_key_info[key];
}

void check_types(ConfKey key, ConfType subkey_type, ConfType value_type)
{
    kx_assert(info(key).subkey_type == subkey_type);
    kx_assert(info(key).value_type == value_type);
}

bool is_text_type(ConfType t)
{
    return t == CONF_TYPE_STR || t == CONF_TYPE_UTF8 || t == CONF_TYPE_STR_AMBI;
}

int entry_cmp(void *av, void *bv)
{
    const ConfEntry *a = static_cast<const ConfEntry *>(av);
    const ConfEntry *b = static_cast<const ConfEntry *>(bv);
    if (a->key != b->key)
        return a->key < b->key ? -1 : 1;
    switch (info(a->key).subkey_type) {
    case CONF_TYPE_INT:
        return a->subkey.i < b->subkey.i ? -1 : a->subkey.i > b->subkey.i ? 1 : 0;
    case CONF_TYPE_STR:
        return strcmp(a->subkey.s, b->subkey.s);
    default:
        return 0;
    }
}

void free_entry(ConfEntry *entry)
{
    const ConfKeyInfo &row = info(entry->key);
    if (row.subkey_type == CONF_TYPE_STR)
        sfree(entry->subkey.s);
    if (is_text_type(row.value_type)) {
        burnstr(entry->value.stringval.str);
    } else if (row.value_type == CONF_TYPE_FILENAME) {
        filename_free(entry->value.fileval);
    } else if (row.value_type == CONF_TYPE_FONT) {
        fontspec_free(entry->value.fontval);
    }
    sfree(entry);
}

ConfEntry *new_entry(ConfKey key)
{
    ConfEntry *entry = snew(ConfEntry);
    memset(entry, 0, sizeof(*entry));
    entry->key = key;
    return entry;
}

ConfEntry *copy_entry(const ConfEntry *src)
{
    const ConfKeyInfo &row = info(src->key);
    ConfEntry *entry = new_entry(src->key);
    entry->subkey = src->subkey;
    if (row.subkey_type == CONF_TYPE_STR)
        entry->subkey.s = dupstr(src->subkey.s);
    entry->value = src->value;
    if (is_text_type(row.value_type))
        entry->value.stringval.str = dupstr(src->value.stringval.str);
    else if (row.value_type == CONF_TYPE_FILENAME)
        entry->value.fileval = filename_copy(src->value.fileval);
    else if (row.value_type == CONF_TYPE_FONT)
        entry->value.fontval = fontspec_copy(src->value.fontval);
    return entry;
}

/* A search key on the stack; its text subkey is only compared, never freed. */
ConfEntry search_key(ConfKey key, int int_subkey, const char *str_subkey)
{
    ConfEntry e;
    memset(&e, 0, sizeof(e));
    e.key = key;
    if (info(key).subkey_type == CONF_TYPE_STR)
        e.subkey.s = const_cast<char *>(str_subkey);
    else
        e.subkey.i = int_subkey;
    return e;
}

}  // namespace

struct Conf {
    tree234 *tree;
    ConfEntry *unkeyed[CONF_N_KEYS]; /* each key without subkeys: its entry, found unsearched */
    uint64_t revision;
};

namespace {

/* Revisions are drawn from one count for every store, so none repeats. */
std::atomic<uint64_t> revisions_drawn{0};

void changed(Conf *conf)
{
    conf->revision = revisions_drawn.fetch_add(1, std::memory_order_relaxed) + 1;
}

ConfEntry *find_entry(Conf *conf, ConfKey key, int int_subkey, const char *str_subkey)
{
    if (info(key).subkey_type == CONF_TYPE_NONE)
        return conf->unkeyed[key];
    ConfEntry k = search_key(key, int_subkey, str_subkey);
    return static_cast<ConfEntry *>(find234(conf->tree, &k, nullptr));
}

ConfEntry *must_find(Conf *conf, ConfKey key, int int_subkey, const char *str_subkey)
{
    ConfEntry *entry = find_entry(conf, key, int_subkey, str_subkey);
    kx_assert(entry);
    return entry;
}

void insert_entry(Conf *conf, ConfEntry *entry)
{
    if (ConfEntry *old = static_cast<ConfEntry *>(del234(conf->tree, entry)))
        free_entry(old);
    add234(conf->tree, entry);
    if (info(entry->key).subkey_type == CONF_TYPE_NONE)
        conf->unkeyed[entry->key] = entry;
    changed(conf);
}

void clear(Conf *conf)
{
    while (ConfEntry *entry = static_cast<ConfEntry *>(delpos234(conf->tree, 0)))
        free_entry(entry);
    std::fill(std::begin(conf->unkeyed), std::end(conf->unkeyed), nullptr);
    changed(conf);
}

void set_text(Conf *conf, ConfKey key, const char *value, bool utf8)
{
    ConfEntry *entry = new_entry(key);
    entry->value.stringval.str = dupstr(value);
    entry->value.stringval.utf8 = utf8;
    insert_entry(conf, entry);
}

/* Position of the first entry of a text-keyed map, or -1 when it has none. */
int first_map_position(Conf *conf, ConfKey key)
{
    ConfEntry k = search_key(key, 0, "");
    int index = -1;
    ConfEntry *entry =
        static_cast<ConfEntry *>(findrelpos234(conf->tree, &k, nullptr, REL234_GE, &index));
    return entry && entry->key == key ? index : -1;
}

}  // namespace

Conf *conf_new()
{
    Conf *conf = snew(Conf);
    conf->tree = newtree234(entry_cmp);
    std::fill(std::begin(conf->unkeyed), std::end(conf->unkeyed), nullptr);
    changed(conf);
    return conf;
}

void conf_free(Conf *conf)
{
    clear(conf);
    freetree234(conf->tree);
    sfree(conf);
}

void conf_copy_into(Conf *dest, Conf *src)
{
    clear(dest);
    for (int i = 0; ConfEntry *entry = static_cast<ConfEntry *>(index234(src->tree, i)); i++)
        insert_entry(dest, copy_entry(entry));
}

Conf *conf_copy(Conf *conf)
{
    Conf *copy = conf_new();
    conf_copy_into(copy, conf);
    return copy;
}

uint64_t conf_revision(const Conf *conf)
{
    return conf->revision;
}

bool conf_get_bool(Conf *conf, ConfKey key)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_BOOL);
    return must_find(conf, key, 0, nullptr)->value.boolval;
}

int conf_get_int(Conf *conf, ConfKey key)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_INT);
    return must_find(conf, key, 0, nullptr)->value.intval;
}

int conf_get_int_int(Conf *conf, ConfKey key, int subkey)
{
    check_types(key, CONF_TYPE_INT, CONF_TYPE_INT);
    return must_find(conf, key, subkey, nullptr)->value.intval;
}

const char *conf_get_str(Conf *conf, ConfKey key)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_STR);
    return must_find(conf, key, 0, nullptr)->value.stringval.str;
}

const char *conf_get_utf8(Conf *conf, ConfKey key)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_UTF8);
    return must_find(conf, key, 0, nullptr)->value.stringval.str;
}

const char *conf_get_str_ambi(Conf *conf, ConfKey key, bool *utf8)
{
    kx_assert(info(key).subkey_type == CONF_TYPE_NONE);
    kx_assert(is_text_type(info(key).value_type));
    const ConfEntry *entry = must_find(conf, key, 0, nullptr);
    if (utf8)
        *utf8 = entry->value.stringval.utf8;
    return entry->value.stringval.str;
}

const Filename *conf_get_filename(Conf *conf, ConfKey key)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_FILENAME);
    return must_find(conf, key, 0, nullptr)->value.fileval;
}

const FontSpec *conf_get_fontspec(Conf *conf, ConfKey key)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_FONT);
    return must_find(conf, key, 0, nullptr)->value.fontval;
}

const char *conf_get_str_str_opt(Conf *conf, ConfKey key, const char *subkey)
{
    check_types(key, CONF_TYPE_STR, CONF_TYPE_STR);
    const ConfEntry *entry = find_entry(conf, key, 0, subkey);
    return entry ? entry->value.stringval.str : nullptr;
}

const char *conf_get_str_str(Conf *conf, ConfKey key, const char *subkey)
{
    const char *value = conf_get_str_str_opt(conf, key, subkey);
    kx_assert(value);
    return value;
}

const char *conf_get_str_strs(Conf *conf, ConfKey key, const char *subkey_in,
                              const char **subkey_out)
{
    check_types(key, CONF_TYPE_STR, CONF_TYPE_STR);
    ConfEntry k = search_key(key, 0, subkey_in ? subkey_in : "");
    const ConfEntry *entry = static_cast<ConfEntry *>(
        findrel234(conf->tree, &k, nullptr, subkey_in ? REL234_GT : REL234_GE));
    if (!entry || entry->key != key)
        return nullptr;
    *subkey_out = entry->subkey.s;
    return entry->value.stringval.str;
}

const char *conf_get_str_nthstrkey(Conf *conf, ConfKey key, int n)
{
    check_types(key, CONF_TYPE_STR, CONF_TYPE_STR);
    const int first = first_map_position(conf, key);
    if (first < 0 || n < 0)
        return nullptr;
    const ConfEntry *entry = static_cast<ConfEntry *>(index234(conf->tree, first + n));
    return entry && entry->key == key ? entry->subkey.s : nullptr;
}

void conf_set_bool(Conf *conf, ConfKey key, bool value)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_BOOL);
    ConfEntry *entry = new_entry(key);
    entry->value.boolval = value;
    insert_entry(conf, entry);
}

void conf_set_int(Conf *conf, ConfKey key, int value)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_INT);
    ConfEntry *entry = new_entry(key);
    entry->value.intval = value;
    insert_entry(conf, entry);
}

void conf_set_int_int(Conf *conf, ConfKey key, int subkey, int value)
{
    check_types(key, CONF_TYPE_INT, CONF_TYPE_INT);
    ConfEntry *entry = new_entry(key);
    entry->subkey.i = subkey;
    entry->value.intval = value;
    insert_entry(conf, entry);
}

bool conf_try_set_str(Conf *conf, ConfKey key, const char *value)
{
    kx_assert(info(key).subkey_type == CONF_TYPE_NONE);
    kx_assert(is_text_type(info(key).value_type));
    if (info(key).value_type == CONF_TYPE_UTF8)
        return false;
    set_text(conf, key, value, false);
    return true;
}

void conf_set_str(Conf *conf, ConfKey key, const char *value)
{
    const bool stored = conf_try_set_str(conf, key, value);
    kx_assert(stored);
}

bool conf_try_set_utf8(Conf *conf, ConfKey key, const char *value)
{
    kx_assert(info(key).subkey_type == CONF_TYPE_NONE);
    kx_assert(is_text_type(info(key).value_type));
    if (info(key).value_type == CONF_TYPE_STR)
        return false;
    set_text(conf, key, value, true);
    return true;
}

void conf_set_utf8(Conf *conf, ConfKey key, const char *value)
{
    const bool stored = conf_try_set_utf8(conf, key, value);
    kx_assert(stored);
}

void conf_set_str_str(Conf *conf, ConfKey key, const char *subkey, const char *value)
{
    check_types(key, CONF_TYPE_STR, CONF_TYPE_STR);
    ConfEntry *entry = new_entry(key);
    entry->subkey.s = dupstr(subkey);
    entry->value.stringval.str = dupstr(value);
    insert_entry(conf, entry);
}

void conf_del_str_str(Conf *conf, ConfKey key, const char *subkey)
{
    check_types(key, CONF_TYPE_STR, CONF_TYPE_STR);
    ConfEntry k = search_key(key, 0, subkey);
    if (ConfEntry *old = static_cast<ConfEntry *>(del234(conf->tree, &k)))
        free_entry(old);
    changed(conf);
}

void conf_set_filename(Conf *conf, ConfKey key, const Filename *value)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_FILENAME);
    ConfEntry *entry = new_entry(key);
    entry->value.fileval = filename_copy(value);
    insert_entry(conf, entry);
}

void conf_set_fontspec(Conf *conf, ConfKey key, const FontSpec *value)
{
    check_types(key, CONF_TYPE_NONE, CONF_TYPE_FONT);
    ConfEntry *entry = new_entry(key);
    entry->value.fontval = fontspec_copy(value);
    insert_entry(conf, entry);
}

const char *conf_dest(Conf *conf)
{
    constexpr int serial_protocol = 5;
    return conf_get_str(conf, conf_get_int(conf, CONF_Protocol) == serial_protocol
                                  ? CONF_SerialLine
                                  : CONF_HostName);
}

bool conf_launchable(Conf *conf)
{
    return conf_dest(conf)[0] != '\0';
}

namespace {

constexpr uint32_t end_of_entries = 0xFFFFFFFF;

void serialise_value(BinarySink *bs, ConfType type, const ConfValue &value)
{
    switch (type) {
    case CONF_TYPE_BOOL:
        put_bool(bs, value.boolval);
        break;
    case CONF_TYPE_INT:
        put_uint32(bs, static_cast<uint32_t>(value.intval));
        break;
    case CONF_TYPE_STR:
    case CONF_TYPE_UTF8:
        put_asciz(bs, value.stringval.str);
        break;
    case CONF_TYPE_STR_AMBI:
        put_asciz(bs, value.stringval.str);
        put_bool(bs, value.stringval.utf8);
        break;
    case CONF_TYPE_FILENAME:
        filename_serialise(bs, value.fileval);
        break;
    case CONF_TYPE_FONT:
        fontspec_serialise(bs, value.fontval);
        break;
    case CONF_TYPE_NONE:
        kx_assert(false && "value type");
    }
}

void deserialise_value(BinarySource *src, ConfType type, ConfValue &value)
{
    switch (type) {
    case CONF_TYPE_BOOL:
        value.boolval = get_bool(src);
        break;
    case CONF_TYPE_INT:
        value.intval = static_cast<int>(get_uint32(src));
        break;
    case CONF_TYPE_STR:
    case CONF_TYPE_UTF8:
        value.stringval.str = dupstr(get_asciz(src));
        value.stringval.utf8 = type == CONF_TYPE_UTF8;
        break;
    case CONF_TYPE_STR_AMBI:
        value.stringval.str = dupstr(get_asciz(src));
        value.stringval.utf8 = get_bool(src);
        break;
    case CONF_TYPE_FILENAME:
        value.fileval = filename_deserialise(src);
        break;
    case CONF_TYPE_FONT:
        value.fontval = fontspec_deserialise(src);
        break;
    case CONF_TYPE_NONE:
        kx_assert(false && "value type");
    }
}

}  // namespace

void conf_serialise(BinarySink *bs, Conf *conf)
{
    for (int i = 0; const ConfEntry *entry = static_cast<ConfEntry *>(index234(conf->tree, i));
         i++) {
        const ConfKeyInfo &row = info(entry->key);
        put_uint32(bs, static_cast<uint32_t>(entry->key));
        if (row.subkey_type == CONF_TYPE_INT)
            put_uint32(bs, static_cast<uint32_t>(entry->subkey.i));
        else if (row.subkey_type == CONF_TYPE_STR)
            put_asciz(bs, entry->subkey.s);
        serialise_value(bs, row.value_type, entry->value);
    }
    put_uint32(bs, end_of_entries);
}

bool conf_deserialise(Conf *conf, BinarySource *src)
{
    while (true) {
        const uint32_t key_index = get_uint32(src);
        if (get_err(src))
            return false;
        if (key_index >= CONF_N_KEYS)
            return key_index == end_of_entries;

        const ConfKey key = static_cast<ConfKey>(key_index);
        const ConfKeyInfo &row = info(key);
        ConfEntry *entry = new_entry(key);
        if (row.subkey_type == CONF_TYPE_INT)
            entry->subkey.i = static_cast<int>(get_uint32(src));
        else if (row.subkey_type == CONF_TYPE_STR)
            entry->subkey.s = dupstr(get_asciz(src));
        deserialise_value(src, row.value_type, entry->value);

        if (get_err(src)) {
            free_entry(entry);
            return false;
        }
        insert_entry(conf, entry);
    }
}
