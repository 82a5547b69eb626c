/*
 * Reading stored algorithm orders: unknown and repeated names dropped, missing names inserted
 * by their placement rules (relative ones once their anchor is in), and the older KEX forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/memory.h"
#include "conf/conf.h"
#include "settings/preference_lists.h"
#include "settings/settings.h"
#include "settings_text.h"

namespace {

struct Case {
    const char *stored; /* the settings text */
    ConfKey key;
    const char *order; /* the names read, in order */
};

const PrefList &listOf(ConfKey key)
{
    return key == CONF_Cipher ? cipher_prefs : key == CONF_KEX ? kex_prefs : hostkey_prefs;
}

std::string readOrder(const std::string &stored, ConfKey key)
{
    SettingsText file(stored);
    Conf *conf = conf_new();
    load_open_settings(&file, conf);
    char *names = prefs_to_str(conf, key, listOf(key));
    std::string order = names;
    sfree(names);
    conf_free(conf);
    return order;
}

TEST(PreferenceLists, StoredOrdersAreCompletedByTheInsertionRules)
{
    const Case cases[] = {
        {"HostKey=rsa,foo,rsa\n", CONF_HostKey, "ed448,ed25519,rsa,ecdsa,dsa,WARN"},
        {"", CONF_HostKey, "ed448,ed25519,ecdsa,rsa,dsa,WARN"},
        {"HostKey=\n", CONF_HostKey, "ed448,ed25519,ecdsa,dsa,rsa,WARN"},
        {"HostKey=WARN,dsa\n", CONF_HostKey, "ed448,ed25519,WARN,dsa,ecdsa,rsa"},
        {"Cipher=\n", CONF_Cipher, "aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour"},
        {"", CONF_Cipher, "aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour"},
        {"Cipher=arcfour,,AES, des,blowfish\n", CONF_Cipher,
         "arcfour,blowfish,aes,chacha20,aesgcm,3des,WARN,des"},
        {"Cipher=des,chacha20\n", CONF_Cipher, "des,chacha20,aesgcm,aes,3des,WARN,blowfish,arcfour"},
        // Absent: the stock order, with the three newest names inserted at the front.
        {"", CONF_KEX,
         "ntru-curve25519,mlkem-curve25519,mlkem-nist,ecdh,dh-gex-sha1,dh-group18-sha512,"
         "dh-group17-sha512,dh-group16-sha512,dh-group15-sha512,dh-group14-sha1,rsa,WARN,"
         "dh-group1-sha1"},
        {"BugDHGEx2=2\n", CONF_KEX,
         "ntru-curve25519,mlkem-curve25519,mlkem-nist,ecdh,dh-group18-sha512,dh-group17-sha512,"
         "dh-group16-sha512,dh-group15-sha512,dh-group14-sha1,rsa,WARN,dh-group1-sha1,"
         "dh-gex-sha1"},
        // Empty: rsa and dh-group1-sha1 wait for WARN, the group ladder for dh-group14-sha1.
        {"KEX=\n", CONF_KEX,
         "ecdh,ntru-curve25519,mlkem-curve25519,mlkem-nist,dh-gex-sha1,dh-group16-sha512,"
         "dh-group17-sha512,dh-group18-sha512,dh-group15-sha512,dh-group14-sha1,rsa,WARN,"
         "dh-group1-sha1"},
        // The two stock orders of older versions stand for the present ones.
        {"KEX=dh-group14-sha1,dh-group1-sha1,rsa,WARN,dh-gex-sha1\n", CONF_KEX,
         "ntru-curve25519,mlkem-curve25519,mlkem-nist,ecdh,dh-group18-sha512,dh-group17-sha512,"
         "dh-group16-sha512,dh-group15-sha512,dh-group14-sha1,rsa,WARN,dh-group1-sha1,"
         "dh-gex-sha1"},
        {"KEX=dh-gex-sha1,dh-group14-sha1,dh-group1-sha1,rsa,WARN\n", CONF_KEX,
         "ntru-curve25519,mlkem-curve25519,mlkem-nist,ecdh,dh-gex-sha1,dh-group18-sha512,"
         "dh-group17-sha512,dh-group16-sha512,dh-group15-sha512,dh-group14-sha1,rsa,WARN,"
         "dh-group1-sha1"},
        {"KEX=WARN,rsa,ecdh\n", CONF_KEX,
         "ntru-curve25519,mlkem-curve25519,mlkem-nist,WARN,dh-group1-sha1,rsa,ecdh,"
         "dh-gex-sha1,dh-group16-sha512,dh-group17-sha512,dh-group18-sha512,dh-group15-sha512,"
         "dh-group14-sha1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readOrder(c.stored, c.key), c.order) << "stored: " << c.stored;
}

} // namespace
