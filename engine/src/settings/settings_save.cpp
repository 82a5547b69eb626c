/*
 * save_open_settings: writes every generically saved key under its keyword in table order,
 * then the keys with special stored forms, in the order the settings readers expect. A value
 * the writer refuses is left out and reported in the result.
 */
#include "settings/settings.h"

#include <cstdint>
#include <cstring>

#include "base/filename.h"
#include "base/memory.h"
#include "base/strbuf.h"
#include "charset/codepage_convert.h"
#include "charset/line_charset.h"
#include "conf/conf.h"
#include "settings/preference_lists.h"
#include "settings/settings_io.h"
#include "settings/settings_maps.h"
#include "settings/value_forms.h"

namespace {

/* An ambiguous text marked UTF-8 is stored in the locale's character set, which is what the
 * programs reading it expect; a character the locale cannot hold becomes "?". */
bool save_ambiguous_text(SettingsWriter *w, const char *kw, const char *text, bool utf8)
{
    if (!utf8)
        return write_setting_s(w, kw, text);
    strbuf *wide = strbuf_new();
    put_mb_to_wc(wide, CP_UTF8, text, static_cast<int>(strlen(text)));
    strbuf *local = strbuf_new();
    put_wc_to_mb(local, CP_LOCALE, reinterpret_cast<const uint32_t *>(wide->bytes),
                 static_cast<int>(wide->len / sizeof(uint32_t)), "?");
    const bool written = write_setting_s(w, kw, local->text);
    strbuf_free(wide);
    strbuf_free(local);
    return written;
}

bool save_generic(SettingsWriter *w, Conf *conf, const ConfKeyInfo &row)
{
    const char *kw = row.save_keyword;
    kx_assert(row.subkey_type == CONF_TYPE_NONE && kw);
    switch (row.value_type) {
    case CONF_TYPE_BOOL:
        write_setting_i(w, kw, conf_get_bool(conf, row.key) ? 1 : 0);
        return true;
    case CONF_TYPE_INT: {
        int value = conf_get_int(conf, row.key);
        if (row.storage_enum) {
            const bool has_form = conf_enum_map_to_storage(row.storage_enum, value, &value);
            kx_assert(has_form);
        }
        write_setting_i(w, kw, value);
        return true;
    }
    case CONF_TYPE_STR:
        return write_setting_s(w, kw, conf_get_str(conf, row.key));
    case CONF_TYPE_UTF8:
        return write_setting_s(w, kw, conf_get_utf8(conf, row.key));
    case CONF_TYPE_STR_AMBI: {
        bool utf8;
        const char *text = conf_get_str_ambi(conf, row.key, &utf8);
        return save_ambiguous_text(w, kw, text, utf8);
    }
    case CONF_TYPE_FILENAME:
        return write_setting_filename(w, kw, conf_get_filename(conf, row.key));
    case CONF_TYPE_FONT:
        return write_setting_fontspec(w, kw, conf_get_fontspec(conf, row.key));
    case CONF_TYPE_NONE:
        break;
    }
    kx_assert(false && "value type");
    return false;
}

bool save_prefs(SettingsWriter *w, const char *name, Conf *conf, ConfKey key,
                const PrefList &list)
{
    char *text = prefs_to_str(conf, key, list);
    const bool written = write_setting_s(w, name, text);
    sfree(text);
    return written;
}

void save_milliseconds(SettingsWriter *w, const char *name, int ms)
{
    write_setting_i(w, name, saturate_int(static_cast<long long>(ms) * 1000));
}

bool save_special(SettingsWriter *w, Conf *conf)
{
    bool ok = true;
    write_setting_i(w, "Present", 1);
    /* The name of the connection backend; this library has only the raw one. */
    write_setting_s(w, "Protocol", "raw");
    const int ping = conf_get_int(conf, CONF_PingInterval);
    write_setting_i(w, "PingInterval", ping / 60);
    write_setting_i(w, "PingIntervalSecs", ping % 60);
    ok &= wmap(w, "TerminalModes", conf, CONF_TerminalModes, true);
    ok &= wmap(w, "Environment", conf, CONF_Environment, true);
    write_setting_i(w, "GssapiFwd", conf_get_bool(conf, CONF_GssapiFwd) ? 1 : 0);
    ok &= save_prefs(w, "Cipher", conf, CONF_Cipher, cipher_prefs);
    ok &= save_prefs(w, "KEX", conf, CONF_KEX, kex_prefs);
    ok &= save_prefs(w, "HostKey", conf, CONF_HostKey, hostkey_prefs);
    write_setting_i(w, "GssapiRekey", conf_get_int(conf, CONF_GssapiRekey));
    write_setting_i(w, "AuthGSSAPI", conf_get_bool(conf, CONF_AuthGSSAPI) ? 1 : 0);
    write_setting_i(w, "AuthGSSAPIKEX", conf_get_bool(conf, CONF_AuthGSSAPIKEX) ? 1 : 0);
    ok &= save_prefs(w, "GSSLibs", conf, CONF_GSSLibs, gsslib_prefs);
    ok &= write_setting_filename(w, "GSSCustom", conf_get_filename(conf, CONF_GSSCustom));
    save_milliseconds(w, "BellOverloadT", conf_get_int(conf, CONF_BellOverloadT));
    save_milliseconds(w, "BellOverloadS", conf_get_int(conf, CONF_BellOverloadS));
    write_colours(w, conf);
    write_word_classes(w, conf);
    ok &= write_clip_setting(w, "MousePaste", conf, CONF_MousePaste, CONF_MousePasteCustom);
    ok &= write_clip_setting(w, "CtrlShiftIns", conf, CONF_CtrlShiftIns, CONF_CtrlShiftInsCustom);
    ok &= write_clip_setting(w, "CtrlShiftCV", conf, CONF_CtrlShiftCV, CONF_CtrlShiftCVCustom);
    ok &= wmap(w, "PortForwardings", conf, CONF_PortForwardings, true);
    ok &= wmap(w, "SSHManualHostKeys", conf, CONF_SSHManualHostKeys, false);
    return ok;
}

}  // namespace

bool save_open_settings(SettingsWriter *w, Conf *conf)
{
    bool ok = true;
    for (const ConfKeyInfo &row : conf_key_info)
        if (!(row.flags & (CONF_SAVE_CUSTOM | CONF_NOT_SAVED)))
            ok &= save_generic(w, conf, row);
    return save_special(w, conf) && ok;
}
