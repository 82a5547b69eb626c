/*
 * The settings writer and reader together: the keys and stored forms a default Conf is written
 * as, a Conf with every saved key away from its default surviving a write and a read, and the
 * refusal of values that would forge extra lines.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "base/filename.h"
#include "base/strbuf.h"
#include "conf/conf.h"
#include "settings/preference_lists.h"
#include "settings/settings.h"
#include "../conf/conf_bytes.h"
#include "settings_text.h"

namespace {

Conf *defaultConf()
{
    Conf *conf = conf_new();
    load_open_settings(nullptr, conf);
    return conf;
}

/* True when the key's single value is the same in both stores. */
bool sameValue(Conf *a, Conf *b, ConfKey key)
{
    switch (conf_key_info[key].value_type) {
    case CONF_TYPE_BOOL: return conf_get_bool(a, key) == conf_get_bool(b, key);
    case CONF_TYPE_INT: return conf_get_int(a, key) == conf_get_int(b, key);
    case CONF_TYPE_FILENAME: return filename_equal(conf_get_filename(a, key), conf_get_filename(b, key));
    case CONF_TYPE_FONT: return !strcmp(conf_get_fontspec(a, key)->name, conf_get_fontspec(b, key)->name);
    default: return !strcmp(conf_get_str_ambi(a, key, nullptr), conf_get_str_ambi(b, key, nullptr));
    }
}

/* Another value the key's settings form can hold. */
void setOtherGenericValue(Conf *conf, const ConfKeyInfo &row)
{
    const std::string tag = std::to_string(row.key);
    switch (row.value_type) {
    case CONF_TYPE_BOOL: conf_set_bool(conf, row.key, !conf_get_bool(conf, row.key)); break;
    case CONF_TYPE_INT: {
        int value = row.default_int + 1000 + row.key;
        if (const ConfStorageEnum *e = row.storage_enum)
            for (size_t i = 0; i < e->nmappings; i++)
                if (!e->mappings[i].obsolete && e->mappings[i].value != row.default_int)
                    value = e->mappings[i].value;
        conf_set_int(conf, row.key, value);
        break;
    }
    case CONF_TYPE_FILENAME: {
        Filename *fn = filename_from_str(("/tmp/key " + tag + "=file").c_str());
        conf_set_filename(conf, row.key, fn);
        filename_free(fn);
        break;
    }
    case CONF_TYPE_FONT: {
        FontSpec *fs = fontspec_new(("Mono " + tag + ",bold").c_str());
        conf_set_fontspec(conf, row.key, fs);
        fontspec_free(fs);
        break;
    }
    default: conf_set_str(conf, row.key, ("text of " + tag + " with = , \\ and %").c_str()); break;
    }
}

void setList(Conf *conf, ConfKey key, const std::vector<int> &ids)
{
    for (size_t i = 0; i < ids.size(); i++)
        conf_set_int_int(conf, key, static_cast<int>(i), ids[i]);
}

/* Every key the writer saves, away from its default. Protocol and PortNumber are left alone:
 * with no connection backends the reader always gives their defaults. So is the custom name
 * of CtrlShiftIns, which is stored only with the custom choice. */
Conf *nonDefaultConf()
{
    Conf *conf = defaultConf();
    for (const ConfKeyInfo &row : conf_key_info)
        if (!(row.flags & (CONF_SAVE_CUSTOM | CONF_NOT_SAVED)) && row.key != CONF_PortNumber)
            setOtherGenericValue(conf, row);

    conf_set_int(conf, CONF_PingInterval, 125);
    for (const char *mode : {"INTR", "IUTF8", "ECHO"})
        conf_set_str_str(conf, CONF_TerminalModes, mode, "V127");
    conf_set_str_str(conf, CONF_TerminalModes, "NOT-A-MODE", "N");
    conf_set_str_str(conf, CONF_Environment, "A,B", "x=y");
    conf_set_str_str(conf, CONF_Environment, "PATH", "/bin:/usr/bin");
    conf_set_str_str(conf, CONF_Environment, "back\\", "slash\\");
    conf_set_str_str(conf, CONF_Environment, "EMPTY", "");
    conf_set_bool(conf, CONF_GssapiFwd, true);
    setList(conf, CONF_Cipher, {7, 6, 5, 4, 3, 2, 1, 0});
    setList(conf, CONF_KEX, {12, 0, 11, 1, 10, 2, 9, 3, 8, 4, 7, 5, 6});
    setList(conf, CONF_HostKey, {5, 3, 1, 4, 2, 0});
    conf_set_int(conf, CONF_GssapiRekey, 7);
    conf_set_bool(conf, CONF_AuthGSSAPI, false);
    conf_set_bool(conf, CONF_AuthGSSAPIKEX, false);
    Filename *gss = filename_from_str("/usr/lib/gss lib.so");
    conf_set_filename(conf, CONF_GSSCustom, gss);
    filename_free(gss);
    conf_set_int(conf, CONF_BellOverloadT, 1500);
    conf_set_int(conf, CONF_BellOverloadS, 60000);
    for (int i = 0; i < 66; i++)
        conf_set_int_int(conf, CONF_Colour, i, (i * 37) % 256);
    for (int ch = 0; ch < 256; ch++)
        conf_set_int_int(conf, CONF_Wordness, ch, (ch * 7) % 5 + 10);
    conf_set_int(conf, CONF_MousePaste, 3);
    conf_set_str(conf, CONF_MousePasteCustom, "work: the =, clipboard");
    conf_set_int(conf, CONF_CtrlShiftIns, 2);
    conf_set_int(conf, CONF_CtrlShiftCV, 3);
    conf_set_str(conf, CONF_CtrlShiftCVCustom, "cv");
    conf_set_str_str(conf, CONF_PortForwardings, "L8080", "localhost:80");
    conf_set_str_str(conf, CONF_PortForwardings, "L9000", "D");
    conf_set_str_str(conf, CONF_PortForwardings, "4R2222", "host:22");
    conf_set_str_str(conf, CONF_SSHManualHostKeys, "SHA256:abc=", "");
    conf_set_str_str(conf, CONF_SSHManualHostKeys, "ssh-ed25519 AAAA,x", "");
    return conf;
}

TEST(SettingsRoundTrip, EverySavedKeyAwayFromItsDefaultSurvives)
{
    Conf *original = nonDefaultConf();
    Conf *defaults = defaultConf();
    for (const ConfKeyInfo &row : conf_key_info) {
        const bool single = row.subkey_type == CONF_TYPE_NONE;
        const bool held_back = row.key == CONF_Protocol || row.key == CONF_PortNumber ||
                               row.key == CONF_CtrlShiftInsCustom || (row.flags & CONF_NOT_SAVED) ||
                               row.key == CONF_Unnamed110 || row.key == CONF_Unnamed111;
        if (single && !held_back) {
            EXPECT_FALSE(sameValue(original, defaults, row.key)) << "key " << row.key;
        }
    }

    SettingsText file;
    EXPECT_TRUE(save_open_settings(&file, original));
    Conf *reread = conf_new();
    load_open_settings(&file, reread);
    EXPECT_EQ(serialised(reread), serialised(original)) << file.text();

    conf_free(original);
    conf_free(defaults);
    conf_free(reread);
}

TEST(SettingsWriter, DefaultsAreWrittenInTheirStoredForms)
{
    Conf *conf = defaultConf();
    SettingsText file;
    EXPECT_TRUE(save_open_settings(&file, conf));
    conf_free(conf);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"HostName", ""},
        {"PortNumber", "0"},
        {"CloseOnExit", "1"},
        {"ProxyDNS", "1"},
        {"ProxyTelnetCommand", "connect %host %port\\n"},
        {"SshProt", "3"},
        {"BoldAsColour", "1"},
        {"BugIgnore1", "0"},
        {"BugDropStart", "1"},
        {"BugHMAC2", "0"},
        {"LogFileClash", "-1"},
        {"LogFileName", "morva.log"},
        {"FontName", ""},
        {"SerialLine", "/dev/ttyS0"},
        {"Present", "1"},
        {"Protocol", "raw"},
        {"PingInterval", "0"},
        {"PingIntervalSecs", "0"},
        {"Environment", ""},
        {"Cipher", "aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour"},
        {"HostKey", "ed448,ed25519,ecdsa,rsa,dsa,WARN"},
        {"GSSLibs", ""},
        {"BellOverloadT", "2000000"},
        {"BellOverloadS", "5000000"},
        {"Colour0", "187,187,187"},
        {"Colour21", "255,255,255"},
        {"Wordness32", "0,1,2,1,1,1,1,1,1,1,1,1,1,2,2,2,2,2,2,2,2,2,2,2,2,2,1,1,1,1,1,1"},
        {"MousePaste", "implicit"},
        {"CtrlShiftIns", "implicit"},
        {"CtrlShiftCV", "none"},
        {"PortForwardings", ""},
        {"SSHManualHostKeys", ""},
    };
    for (const auto &[key, value] : expected)
        EXPECT_EQ(file.value(key), value) << key;
    EXPECT_EQ(file.value("Font"), "<absent>");
    EXPECT_EQ(file.value("TerminalModes").substr(0, 22), "CS7=A,CS8=A,DISCARD=A,");
}

TEST(SettingsWriter, KeysComeInTableOrderThenTheSpecialForms)
{
    Conf *conf = defaultConf();
    SettingsText file;
    save_open_settings(&file, conf);
    conf_free(conf);

    std::vector<std::string> special = {
        "Present",       "Protocol", "PingInterval", "PingIntervalSecs", "TerminalModes", "Environment",
        "GssapiFwd",     "Cipher",   "KEX",          "HostKey",          "GssapiRekey",   "AuthGSSAPI",
        "AuthGSSAPIKEX", "GSSLibs",  "GSSCustom",    "BellOverloadT",    "BellOverloadS",
    };
    for (int i = 0; i < 22; i++)
        special.push_back("Colour" + std::to_string(i));
    for (int b = 0; b < 256; b += 32)
        special.push_back("Wordness" + std::to_string(b));
    for (const char *k :
         {"MousePaste", "CtrlShiftIns", "CtrlShiftCV", "PortForwardings", "SSHManualHostKeys"})
        special.push_back(k);

    const std::vector<std::string> &keys = file.keysWritten();
    constexpr size_t generic = 213 - 27 - 8;
    ASSERT_EQ(keys.size(), generic + special.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin() + generic, keys.end()), special);
    const std::vector<std::string> first = {"HostName",    "PortNumber",  "AddressFamily",
                                            "CloseOnExit", "WarnOnClose", "TCPNoDelay"};
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6), first);
    EXPECT_EQ(keys[generic - 1], "WindowClass");
}

TEST(SettingsWriter, PingIntervalIsSplitIntoMinutesAndSeconds)
{
    Conf *conf = defaultConf();
    conf_set_int(conf, CONF_PingInterval, 125);
    SettingsText file;
    save_open_settings(&file, conf);
    EXPECT_EQ(file.value("PingInterval"), "2");
    EXPECT_EQ(file.value("PingIntervalSecs"), "5");
    conf_free(conf);
}

/* A value holding a line break would end its line early and start a setting of its own, which
 * (first occurrence winning) could override the real one. */
TEST(SettingsWriter, RefusesValuesHoldingLineBreaks)
{
    struct Case {
        const char *what;
        void (*set)(Conf *);
        const char *key_left_out;
    };
    const Case cases[] = {
        {"text with LF", [](Conf *c) { conf_set_str(c, CONF_WinTitle, "t\nHostName=evil"); }, "WinTitle"},
        {"text with CR", [](Conf *c) { conf_set_str(c, CONF_Answerback, "a\rHostName=evil"); }, "Answerback"},
        {"file name",
         [](Conf *c) {
             Filename *fn = filename_from_str("/tmp/x\nHostName=evil");
             conf_set_filename(c, CONF_LogFileName, fn);
             filename_free(fn);
         },
         "LogFileName"},
        {"font",
         [](Conf *c) {
             FontSpec *fs = fontspec_new("Mono\nHostName=evil");
             conf_set_fontspec(c, CONF_Font, fs);
             fontspec_free(fs);
         },
         "FontName"},
        {"map value", [](Conf *c) { conf_set_str_str(c, CONF_Environment, "X", "1\nHostName=evil"); },
         "Environment"},
        {"custom clipboard",
         [](Conf *c) {
             conf_set_int(c, CONF_MousePaste, 3);
             conf_set_str(c, CONF_MousePasteCustom, "clip\nHostName=evil");
         },
         "MousePaste"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Conf *conf = defaultConf();
        c.set(conf);
        SettingsText file;
        EXPECT_FALSE(save_open_settings(&file, conf));
        EXPECT_EQ(file.value(c.key_left_out), "<absent>");
        EXPECT_EQ(file.text().find("evil"), std::string::npos);
        EXPECT_EQ(file.value("Present"), "1") << "the rest is still written";
        conf_free(conf);
    }
}

/* Texts that may be in either form are stored in the locale's character set. */
TEST(SettingsWriter, AmbiguousTextsMarkedUtf8AreStoredInTheLocaleCharacterSet)
{
    struct Case {
        const char *locale;
        bool utf8;
        const char *stored;
    };
    const Case cases[] = {
        {"C.UTF-8", true, "caf\xc3\xa9"},
        {"C", true, "caf?"},
        {"C", false, "caf\xc3\xa9"},
    };
    const std::string saved_locale = setlocale(LC_CTYPE, nullptr);
    for (const Case &c : cases) {
        ASSERT_NE(setlocale(LC_CTYPE, c.locale), nullptr) << c.locale;
        Conf *conf = defaultConf();
        if (c.utf8)
            conf_set_utf8(conf, CONF_UserName, "caf\xc3\xa9");
        else
            conf_set_str(conf, CONF_UserName, "caf\xc3\xa9");
        SettingsText file;
        save_open_settings(&file, conf);
        EXPECT_EQ(file.value("UserName"), c.stored) << c.locale << " " << c.utf8;
        conf_free(conf);
    }
    setlocale(LC_CTYPE, saved_locale.c_str());
}

/* Values the program itself put in the store: one with no stored form is a bug. */
TEST(SettingsWriterDeathTest, ValuesWithNoStoredFormAreFatal)
{
    Conf *conf = defaultConf();
    conf_set_int(conf, CONF_BoldAsColour, 7);
    SettingsText file;
    EXPECT_DEATH(save_open_settings(&file, conf), "has_form");
    conf_set_int(conf, CONF_BoldAsColour, 2);
    conf_set_int(conf, CONF_MousePaste, 9);
    EXPECT_DEATH(save_open_settings(&file, conf), "CLIPUI");
    conf_free(conf);
}

} // namespace
