/*
 * The name tables of the four preference lists with their insertion rules, the reading of a
 * stored list (unknown and repeated names dropped, missing ones inserted) and its stored text.
 */
#include "settings/preference_lists.h"

#include <cstring>

#include "base/memory.h"
#include "base/strbuf.h"
#include "conf/conf.h"

namespace {

using enum PrefPlace;

constexpr PrefName cipher_names[] = {
    {"aes", CIPHER_AES, End, 0},
    {"chacha20", CIPHER_CHACHA20, After, CIPHER_AES},
    {"aesgcm", CIPHER_AESGCM, After, CIPHER_CHACHA20},
    {"3des", CIPHER_3DES, End, 0},
    {"WARN", CIPHER_WARN, End, 0},
    {"des", CIPHER_DES, End, 0},
    {"blowfish", CIPHER_BLOWFISH, End, 0},
    {"arcfour", CIPHER_ARCFOUR, End, 0},
};

constexpr PrefName kex_names[] = {
    {"ntru-curve25519", KEX_NTRU_CURVE25519, Front, 0},
    {"mlkem-curve25519", KEX_MLKEM_CURVE25519, After, KEX_NTRU_CURVE25519},
    {"mlkem-nist", KEX_MLKEM_NIST, After, KEX_MLKEM_CURVE25519},
    {"ecdh", KEX_ECDH, Front, 0},
    {"dh-gex-sha1", KEX_DHGEX, End, 0},
    {"dh-group14-sha1", KEX_DHGROUP14, End, 0},
    {"dh-group1-sha1", KEX_DHGROUP1, After, KEX_WARN},
    {"rsa", KEX_RSA, Before, KEX_WARN},
    {"dh-group15-sha512", KEX_DHGROUP15, Before, KEX_DHGROUP14},
    {"dh-group16-sha512", KEX_DHGROUP16, Before, KEX_DHGROUP15},
    {"dh-group17-sha512", KEX_DHGROUP17, After, KEX_DHGROUP16},
    {"dh-group18-sha512", KEX_DHGROUP18, After, KEX_DHGROUP17},
    {"WARN", KEX_WARN, End, 0},
};

constexpr PrefName hostkey_names[] = {
    {"ed25519", HK_ED25519, Front, 0},
    {"ed448", HK_ED448, Front, 0},
    {"ecdsa", HK_ECDSA, End, 0},
    {"dsa", HK_DSA, End, 0},
    {"rsa", HK_RSA, End, 0},
    {"WARN", HK_WARN, End, 0},
};

template <size_t N>
constexpr PrefList pref_list(const PrefName (&names)[N])
{
    return {names, N};
}

constexpr size_t longest_list = 16;
static_assert(sizeof(kex_names) / sizeof(kex_names[0]) <= longest_list);

/* The order being built: algorithm numbers, each at most once. */
struct Order {
    int ids[longest_list];
    size_t n = 0;

    int position(int id) const
    {
        for (size_t i = 0; i < n; i++)
            if (ids[i] == id)
                return static_cast<int>(i);
        return -1;
    }
    void insert(size_t pos, int id)
    {
        memmove(ids + pos + 1, ids + pos, (n - pos) * sizeof(int));
        ids[pos] = id;
        n++;
    }
};

void add_stored_names(Order &order, const char *text, const PrefList &list)
{
    const char *p = text;
    while (*p) {
        const size_t len = strcspn(p, ",");
        for (size_t i = 0; i < list.count; i++) {
            const PrefName &name = list.names[i];
            if (strlen(name.name) == len && !memcmp(p, name.name, len) &&
                order.position(name.id) < 0)
                order.insert(order.n, name.id);
        }
        p += len;
        if (*p == ',')
            p++;
    }
}

/* Where a missing name goes now, or -1 while its anchor is still missing. */
int insertion_point(const Order &order, const PrefName &name)
{
    switch (name.place) {
    case Front:
        return 0;
    case End:
        return static_cast<int>(order.n);
    case Before:
        return order.position(name.anchor);
    case After: {
        const int anchor = order.position(name.anchor);
        return anchor < 0 ? -1 : anchor + 1;
    }
    }
    return -1;
}

void add_missing_names(Order &order, const PrefList &list)
{
    bool progress = true;
    while (order.n < list.count && progress) {
        progress = false;
        for (size_t i = 0; i < list.count; i++) {
            const PrefName &name = list.names[i];
            if (order.position(name.id) >= 0)
                continue;
            const int pos = insertion_point(order, name);
            if (pos >= 0) {
                order.insert(static_cast<size_t>(pos), name.id);
                progress = true;
            }
        }
    }
    kx_assert(order.n == list.count);
}

const char *name_of(const PrefList &list, int id)
{
    for (size_t i = 0; i < list.count; i++)
        if (list.names[i].id == id)
            return list.names[i].name;
    return nullptr;
}

}  // namespace

const PrefList cipher_prefs = pref_list(cipher_names);
const PrefList kex_prefs = pref_list(kex_names);
const PrefList hostkey_prefs = pref_list(hostkey_names);
/* This platform offers no GSSAPI libraries. */
const PrefList gsslib_prefs = {nullptr, 0};

void gprefs_from_str(const char *text, const PrefList &list, Conf *conf, ConfKey key)
{
    Order order;
    add_stored_names(order, text, list);
    add_missing_names(order, list);
    for (size_t i = 0; i < order.n; i++)
        conf_set_int_int(conf, key, static_cast<int>(i), order.ids[i]);
}

char *prefs_to_str(Conf *conf, ConfKey key, const PrefList &list)
{
    strbuf *sb = strbuf_new();
    const char *sep = "";
    for (size_t i = 0; i < list.count; i++) {
        if (const char *name = name_of(list, conf_get_int_int(conf, key, static_cast<int>(i)))) {
            put_fmt(sb, "%s%s", sep, name);
            sep = ",";
        }
    }
    return strbuf_to_str(sb);
}
