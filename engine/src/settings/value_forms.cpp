/*
 * Stored forms of colours ("r,g,b"), word classes (32 comma-separated classes per setting),
 * clipboard choices ("none", "implicit", "explicit", "custom:NAME") and terminal modes, with
 * their built-in defaults. Reads go through settings/settings_io.h; maps through settings_maps.
 */
#include "settings/value_forms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/memory.h"
#include "base/strbuf.h"
#include "base/strutils.h"
#include "conf/conf.h"
#include "settings/settings_io.h"
#include "settings/settings_maps.h"

namespace {

constexpr const char *default_colours[n_configured_colours] = {
    "187,187,187", "255,255,255", "0,0,0",       "85,85,85",    "0,0,0",       "0,255,0",
    "0,0,0",       "85,85,85",    "187,0,0",     "255,85,85",   "0,187,0",     "85,255,85",
    "187,187,0",   "255,255,85",  "0,0,187",     "85,85,255",   "187,0,187",   "255,85,255",
    "0,187,187",   "85,255,255",  "187,187,187", "255,255,255",
};

constexpr int word_block = 32;
constexpr const char *default_word_classes[n_word_class_chars / word_block] = {
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0",
    "0,1,2,1,1,1,1,1,1,1,1,1,1,2,2,2,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1",
    "1,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,1,1,1,1,2",
    "1,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1",
    "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
    "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
    "2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,1,2,2,2,2,2,2,2,2",
    "2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,1,2,2,2,2,2,2,2,2",
};

struct IndexedName {
    char text[32];
};

IndexedName indexed(const char *prefix, int i)
{
    IndexedName name;
    snprintf(name.text, sizeof(name.text), "%s%d", prefix, i);
    return name;
}

/* Three decimal components 0-255 separated by commas; what follows is ignored. */
bool parse_rgb(const char *text, int rgb[3])
{
    const char *p = text;
    for (int i = 0; i < 3; i++) {
        if (i > 0 && *p++ != ',')
            return false;
        char *end;
        const long v = strtol(p, &end, 10);
        if (end == p || v < 0 || v > 255)
            return false;
        rgb[i] = static_cast<int>(v);
        p = end;
    }
    return true;
}

constexpr const char *clip_forms[] = {"none", "implicit", "explicit"};
constexpr const char custom_prefix[] = "custom:";

}  // namespace

const char *const terminal_mode_names[n_terminal_modes] = {
    "INTR",   "QUIT",    "ERASE",  "KILL",   "EOF",    "EOL",    "EOL2",    "START",  "STOP",
    "SUSP",   "DSUSP",   "REPRINT", "WERASE", "LNEXT", "FLUSH",  "SWTCH",   "STATUS", "DISCARD",
    "IGNPAR", "PARMRK",  "INPCK",  "ISTRIP", "INLCR",  "IGNCR",  "ICRNL",   "IUCLC",  "IXON",
    "IXANY",  "IXOFF",   "IMAXBEL", "IUTF8", "ISIG",   "ICANON", "XCASE",   "ECHO",   "ECHOE",
    "ECHOK",  "ECHONL",  "NOFLSH", "TOSTOP", "IEXTEN", "ECHOCTL", "ECHOKE", "PENDIN", "OPOST",
    "OLCUC",  "ONLCR",   "OCRNL",  "ONOCR",  "ONLRET", "CS7",    "CS8",     "PARENB", "PARODD",
};

void read_colours(const SettingsSource *src, Conf *conf)
{
    for (int i = 0; i < n_configured_colours; i++) {
        int rgb[3];
        char *stored = read_setting_s(src, indexed("Colour", i).text);
        if (!stored || !parse_rgb(stored, rgb)) {
            const bool parsed = parse_rgb(default_colours[i], rgb);
            kx_assert(parsed);
        }
        sfree(stored);
        for (int c = 0; c < 3; c++)
            conf_set_int_int(conf, CONF_Colour, 3 * i + c, rgb[c]);
    }
}

void write_colours(SettingsWriter *w, Conf *conf)
{
    for (int i = 0; i < n_configured_colours; i++) {
        char text[40];
        snprintf(text, sizeof(text), "%d,%d,%d", conf_get_int_int(conf, CONF_Colour, 3 * i),
                 conf_get_int_int(conf, CONF_Colour, 3 * i + 1),
                 conf_get_int_int(conf, CONF_Colour, 3 * i + 2));
        write_setting_s(w, indexed("Colour", i).text, text);
    }
}

void read_word_classes(const SettingsSource *src, Conf *conf)
{
    for (int b = 0; b < n_word_class_chars; b += word_block) {
        char *stored = read_setting_s(src, indexed("Wordness", b).text);
        const char *p = stored ? stored : default_word_classes[b / word_block];
        for (int i = 0; i < word_block; i++) {
            conf_set_int_int(conf, CONF_Wordness, b + i, settings_atoi(p));
            const char *comma = strchr(p, ',');
            p = comma ? comma + 1 : "";
        }
        sfree(stored);
    }
}

void write_word_classes(SettingsWriter *w, Conf *conf)
{
    for (int b = 0; b < n_word_class_chars; b += word_block) {
        strbuf *sb = strbuf_new();
        for (int i = 0; i < word_block; i++)
            put_fmt(sb, "%s%d", i ? "," : "", conf_get_int_int(conf, CONF_Wordness, b + i));
        write_setting_s(w, indexed("Wordness", b).text, sb->text);
        strbuf_free(sb);
    }
}

void read_clip_setting(const SettingsSource *src, const char *name, ClipChoice def, Conf *conf,
                       ConfKey choice_key, ConfKey custom_key)
{
    char *stored = read_setting_s(src, name);
    int choice = def;
    const char *custom_name = "";
    if (stored) {
        choice = CLIPUI_NONE;
        if (!strcmp(stored, "implicit"))
            choice = CLIPUI_IMPLICIT;
        else if (!strcmp(stored, "explicit"))
            choice = CLIPUI_EXPLICIT;
        else if (!strncmp(stored, custom_prefix, strlen(custom_prefix))) {
            choice = CLIPUI_CUSTOM;
            custom_name = stored + strlen(custom_prefix);
        }
    }
    conf_set_int(conf, choice_key, choice);
    conf_set_str(conf, custom_key, custom_name);
    sfree(stored);
}

bool write_clip_setting(SettingsWriter *w, const char *name, Conf *conf, ConfKey choice_key,
                        ConfKey custom_key)
{
    const int choice = conf_get_int(conf, choice_key);
    if (choice != CLIPUI_CUSTOM) {
        kx_assert(choice >= CLIPUI_NONE && choice < CLIPUI_CUSTOM);
        return write_setting_s(w, name, clip_forms[choice]);
    }
    char *text = dupcat(custom_prefix, conf_get_str(conf, custom_key));
    const bool written = write_setting_s(w, name, text);
    sfree(text);
    return written;
}

void read_terminal_modes(const SettingsSource *src, Conf *conf)
{
    const bool stored = gppmap(src, "TerminalModes", conf, CONF_TerminalModes);
    for (const char *mode : terminal_mode_names) {
        if (stored && conf_get_str_str_opt(conf, CONF_TerminalModes, mode))
            continue;
        const bool automatic = !stored || !strcmp(mode, "IUTF8");
        conf_set_str_str(conf, CONF_TerminalModes, mode, automatic ? "A" : "N");
    }
}
