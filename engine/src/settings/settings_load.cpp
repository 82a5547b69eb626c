/*
 * load_open_settings: walks the key table, reading each saved key from the source by its
 * keyword (or taking the platform and table defaults), then reads the keys whose stored form
 * differs from their value by special code, including the older forms some settings replaced.
 * Also the remote user name that loaded settings give.
 */
#include "settings/settings.h"

#include <cstring>

#include "base/filename.h"
#include "base/memory.h"
#include "base/strutils.h"
#include "conf/conf.h"
#include "platform/user.h"
#include "settings/platform_defaults.h"
#include "settings/preference_lists.h"
#include "settings/settings_io.h"
#include "settings/settings_maps.h"
#include "settings/value_forms.h"

namespace {

int default_protocol = 0;
int default_port = 0;

void load_text(const SettingsSource *src, Conf *conf, const ConfKeyInfo &row)
{
    char *text = read_setting_s(src, row.save_keyword);
    if (!text)
        text = platform_default_s(row.save_keyword);
    if (!text)
        text = dupstr(row.default_str);
    if (row.value_type == CONF_TYPE_UTF8)
        conf_set_utf8(conf, row.key, text);
    else
        conf_set_str(conf, row.key, text);
    burnstr(text);
}

void load_int(const SettingsSource *src, Conf *conf, const ConfKeyInfo &row)
{
    const char *kw = row.save_keyword;
    if (!row.storage_enum) {
        conf_set_int(conf, row.key, read_setting_i(src, kw, platform_default_i(kw, row.default_int)));
        return;
    }
    int stored_default;
    const bool has_form =
        conf_enum_map_to_storage(row.storage_enum, row.default_int, &stored_default);
    kx_assert(has_form);
    int value;
    if (!conf_enum_map_from_storage(row.storage_enum, read_setting_i(src, kw, stored_default),
                                    &value))
        value = row.default_int;
    conf_set_int(conf, row.key, value);
}

void load_generic(const SettingsSource *src, Conf *conf, const ConfKeyInfo &row)
{
    const char *kw = row.save_keyword;
    kx_assert(row.subkey_type == CONF_TYPE_NONE && kw);
    switch (row.value_type) {
    case CONF_TYPE_BOOL:
        conf_set_bool(conf, row.key,
                      read_setting_i(src, kw, platform_default_b(kw, row.default_int != 0)) != 0);
        break;
    case CONF_TYPE_INT:
        load_int(src, conf, row);
        break;
    case CONF_TYPE_STR:
    case CONF_TYPE_UTF8:
    case CONF_TYPE_STR_AMBI:
        load_text(src, conf, row);
        break;
    case CONF_TYPE_FILENAME: {
        Filename *fn = read_setting_filename(src, kw);
        if (!fn)
            fn = platform_default_filename(kw);
        conf_set_filename(conf, row.key, fn);
        filename_free(fn);
        break;
    }
    case CONF_TYPE_FONT: {
        FontSpec *fs = read_setting_fontspec(src, kw);
        if (!fs)
            fs = platform_default_fontspec(kw);
        conf_set_fontspec(conf, row.key, fs);
        fontspec_free(fs);
        break;
    }
    case CONF_TYPE_NONE:
        kx_assert(false && "value type");
    }
}

void load_table_default(Conf *conf, const ConfKeyInfo &row)
{
    kx_assert(row.subkey_type == CONF_TYPE_NONE);
    switch (row.value_type) {
    case CONF_TYPE_BOOL:
        conf_set_bool(conf, row.key, row.default_int != 0);
        break;
    case CONF_TYPE_INT:
        conf_set_int(conf, row.key, row.default_int);
        break;
    case CONF_TYPE_STR:
    case CONF_TYPE_STR_AMBI:
        conf_set_str(conf, row.key, row.default_str);
        break;
    default:
        kx_assert(false && "unsaved key of this type");
    }
}

/* Stored pairs of an older setting that a newer one replaced. */
int map_from_storage(const ConfEnumValue *pairs, size_t n, int stored, int fallback)
{
    const ConfStorageEnum e = {pairs, n};
    int value;
    return conf_enum_map_from_storage(&e, stored, &value) ? value : fallback;
}

void load_proxy_method(const SettingsSource *src, Conf *conf)
{
    const ConfStorageEnum *method_enum = conf_key_info[CONF_ProxyMethod].storage_enum;
    int method;
    if (conf_enum_map_from_storage(method_enum, read_setting_i(src, "ProxyMethod", -1), &method)) {
        conf_set_int(conf, CONF_ProxyMethod, method);
        return;
    }
    /* The older setting named the proxy kind, with the SOCKS version apart. */
    constexpr ConfEnumValue proxy_type[] = {
        {0, 0, false}, {3, 1, false}, {2, 2, false}, {4, 3, false}, {5, 4, false}};
    constexpr int socks = 2, socks4 = 1;
    method = map_from_storage(proxy_type, 5, read_setting_i(src, "ProxyType", 0), 0);
    if (method == socks && read_setting_i(src, "ProxySOCKSVersion", 5) == 4)
        method = socks4;
    conf_set_int(conf, CONF_ProxyMethod, method);
}

void load_kex(const SettingsSource *src, Conf *conf)
{
    static const char with_gex_first[] =
        "ecdh,dh-gex-sha1,dh-group18-sha512,dh-group17-sha512,dh-group16-sha512,"
        "dh-group15-sha512,dh-group14-sha1,rsa,WARN,dh-group1-sha1";
    static const char with_gex_last[] =
        "ecdh,dh-group18-sha512,dh-group17-sha512,dh-group16-sha512,dh-group15-sha512,"
        "dh-group14-sha1,rsa,WARN,dh-group1-sha1,dh-gex-sha1";
    /* Two stock orders of older versions, which meant "the stock order" of their day. */
    static const char old_gex_last[] = "dh-group14-sha1,dh-group1-sha1,rsa,WARN,dh-gex-sha1";
    static const char old_gex_first[] = "dh-gex-sha1,dh-group14-sha1,dh-group1-sha1,rsa,WARN";

    char *stored = read_setting_s(src, "KEX");
    const char *text = stored;
    if (!text)
        text = read_setting_i(src, "BugDHGEx2", 0) == 2 ? with_gex_last : with_gex_first;
    else if (!strcmp(text, old_gex_last))
        text = with_gex_last;
    else if (!strcmp(text, old_gex_first))
        text = with_gex_first;
    gprefs_from_str(text, kex_prefs, conf, CONF_KEX);
    sfree(stored);
}

void load_prefs(const SettingsSource *src, Conf *conf, const char *name, const char *def,
                const PrefList &list, ConfKey key)
{
    char *stored = read_setting_s(src, name);
    gprefs_from_str(stored ? stored : def, list, conf, key);
    sfree(stored);
}

void load_remote_qtitle_action(const SettingsSource *src, Conf *conf)
{
    int action;
    if (!conf_enum_map_from_storage(conf_key_info[CONF_RemoteQTitleAction].storage_enum,
                                    read_setting_i(src, "RemoteQTitleAction", -1), &action))
        action = 1 + (read_setting_i(src, "NoRemoteQTitle", 1) == 0 ? 1 : 0);
    conf_set_int(conf, CONF_RemoteQTitleAction, action);
}

/* Through the key's enum like any coded setting, so that a stored value outside it gives the
 * default rather than a value that has no stored form. */
void load_bug_hmac2(const SettingsSource *src, Conf *conf)
{
    const int stored = read_setting_i(src, "BugHMAC2", 0);
    int value;
    if (!conf_enum_map_from_storage(conf_key_info[CONF_BugHMAC2].storage_enum, stored, &value))
        value = conf_key_info[CONF_BugHMAC2].default_int;
    if (stored == 0 && read_setting_i(src, "BuggyMAC", 0) == 1)
        value = 0;
    conf_set_int(conf, CONF_BugHMAC2, value);
}

void load_special(const SettingsSource *src, Conf *conf)
{
    /* There are no connection backends here to look the stored "Protocol" name up in. */
    conf_set_int(conf, CONF_Protocol, default_protocol);
    conf_set_int(conf, CONF_PortNumber, default_port);

    conf_set_int(conf, CONF_PingInterval,
                 saturate_int(static_cast<long long>(read_setting_i(src, "PingInterval", 0)) * 60 +
                          read_setting_i(src, "PingIntervalSecs", 0)));
    read_terminal_modes(src, conf);
    load_proxy_method(src, conf);
    gppmap(src, "Environment", conf, CONF_Environment);
    conf_set_bool(conf, CONF_GssapiFwd, read_setting_i(src, "GssapiFwd", 0) != 0);
    load_prefs(src, conf, "Cipher", "", cipher_prefs, CONF_Cipher);
    load_kex(src, conf);
    load_prefs(src, conf, "HostKey", "ed25519,ecdsa,rsa,dsa,WARN", hostkey_prefs, CONF_HostKey);
    conf_set_int(conf, CONF_GssapiRekey, read_setting_i(src, "GssapiRekey", 2));
    conf_set_bool(conf, CONF_AuthGSSAPI, read_setting_i(src, "AuthGSSAPI", 1) != 0);
    conf_set_bool(conf, CONF_AuthGSSAPIKEX, read_setting_i(src, "AuthGSSAPIKEX", 1) != 0);
    load_prefs(src, conf, "GSSLibs", "", gsslib_prefs, CONF_GSSLibs);
    Filename *gss_custom = read_setting_filename(src, "GSSCustom");
    if (!gss_custom)
        gss_custom = filename_from_str("");
    conf_set_filename(conf, CONF_GSSCustom, gss_custom);
    filename_free(gss_custom);
    load_remote_qtitle_action(src, conf);
    conf_set_int(conf, CONF_BellOverloadT, read_setting_i(src, "BellOverloadT", 2000000) / 1000);
    conf_set_int(conf, CONF_BellOverloadS, read_setting_i(src, "BellOverloadS", 5000000) / 1000);
    read_colours(src, conf);
    read_word_classes(src, conf);
    read_clip_setting(src, "MousePaste", CLIPUI_IMPLICIT, conf, CONF_MousePaste,
                      CONF_MousePasteCustom);
    read_clip_setting(src, "CtrlShiftIns", CLIPUI_IMPLICIT, conf, CONF_CtrlShiftIns,
                      CONF_CtrlShiftInsCustom);
    read_clip_setting(src, "CtrlShiftCV", CLIPUI_NONE, conf, CONF_CtrlShiftCV,
                      CONF_CtrlShiftCVCustom);
    gppmap(src, "PortForwardings", conf, CONF_PortForwardings);
    load_bug_hmac2(src, conf);
    gppmap(src, "SSHManualHostKeys", conf, CONF_SSHManualHostKeys);
}

}  // namespace

void settings_set_default_protocol(int protocol)
{
    default_protocol = protocol;
}

void settings_set_default_port(int port)
{
    default_port = port;
}

void load_open_settings(const SettingsSource *src, Conf *conf)
{
    for (const ConfKeyInfo &row : conf_key_info) {
        if (row.flags & CONF_NOT_SAVED)
            load_table_default(conf, row);
        else if (!(row.flags & CONF_LOAD_CUSTOM))
            load_generic(src, conf, row);
    }
    load_special(src, conf);
}

char *get_remote_username(Conf *conf)
{
    const char *username = conf_get_str_ambi(conf, CONF_UserName, nullptr);
    if (*username)
        return dupstr(username);
    if (conf_get_bool(conf, CONF_UserNameFromEnvironment))
        return get_username();
    return nullptr;
}
