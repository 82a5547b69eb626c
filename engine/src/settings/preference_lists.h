/*
 * Preference lists: the algorithm orders of the Cipher, KEX, HostKey and GSSLibs keys, held in
 * a Conf as position -> algorithm number and stored as names joined by ",". A stored list that
 * omits names gets them inserted by each name's placement rule, so every list is complete.
 */
#pragma once

#include <cstddef>

#include "conf/conf_keys.h"

struct Conf;

/* Algorithm numbers, in stock order. WARN marks where the warnings begin. */
enum CipherId {
    CIPHER_AES, CIPHER_CHACHA20, CIPHER_AESGCM, CIPHER_3DES, CIPHER_WARN, CIPHER_DES,
    CIPHER_BLOWFISH, CIPHER_ARCFOUR, CIPHER_MAX
};
enum KexId {
    KEX_NTRU_CURVE25519, KEX_MLKEM_CURVE25519, KEX_MLKEM_NIST, KEX_ECDH, KEX_DHGEX,
    KEX_DHGROUP18, KEX_DHGROUP17, KEX_DHGROUP16, KEX_DHGROUP15, KEX_DHGROUP14, KEX_RSA, KEX_WARN,
    KEX_DHGROUP1, KEX_MAX
};
enum HostKeyId { HK_ED448, HK_ED25519, HK_ECDSA, HK_RSA, HK_DSA, HK_WARN, HK_MAX };

enum class PrefPlace { Front, End, Before, After };

struct PrefName {
    const char *name;
    int id;
    PrefPlace place;
    int anchor; /* the id placed relative to, for Before and After */
};

struct PrefList {
    const PrefName *names; /* in the order missing names are inserted */
    size_t count;
};

extern const PrefList cipher_prefs, kex_prefs, hostkey_prefs, gsslib_prefs;

/* Sets positions 0 to count-1 of the key from a stored text. */
void gprefs_from_str(const char *text, const PrefList &list, Conf *conf, ConfKey key);
/* The stored text of the key's list (owned); numbers without a name are left out. */
char *prefs_to_str(Conf *conf, ConfKey key, const PrefList &list);
