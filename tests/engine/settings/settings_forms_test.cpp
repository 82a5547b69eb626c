/*
 * Reading the special stored forms: maps and their escaping, dynamic forwardings, key sets,
 * clipboard choices, colours, word classes, terminal modes, coded integers and the older
 * settings that some keys replaced.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/filename.h"
#include "base/memory.h"
#include "conf/conf.h"
#include "platform/user.h"
#include "settings/settings.h"
#include "settings/settings_maps.h"
#include "settings_text.h"

namespace {

using Map = std::map<std::string, std::string>;

class Loaded {
public:
    explicit Loaded(const std::string &stored) : file(stored), conf(conf_new())
    {
        load_open_settings(&file, conf);
    }
    ~Loaded() { conf_free(conf); }
    Loaded(const Loaded &) = delete;
    Loaded &operator=(const Loaded &) = delete;

    Map map(ConfKey key) const
    {
        Map m;
        const char *subkey = nullptr;
        while (const char *value = conf_get_str_strs(conf, key, subkey, &subkey))
            m[subkey] = value;
        return m;
    }

    SettingsText file;
    Conf *conf;
};

TEST(SettingsMaps, StoredMapsReadAsKeysAndValues)
{
    struct Case {
        const char *stored;
        Map expected;
    };
    const Case cases[] = {
        {"A\\,B=x\\=y", {{"A,B", "x=y"}}},
        {"k=a=b", {{"k", "b"}}},
        {"k", {{"k", ""}}},
        {"a=1,b=2", {{"a", "1"}, {"b", "2"}}},
        // An escaped backslash does not escape the separator after it.
        {"a\\\\,b=2", {{"a\\", ""}, {"b", "2"}}},
        {"a=x\\", {{"a", "x"}}},
        {"", {}},
    };
    for (const Case &c : cases) {
        Loaded l(std::string("Environment=") + c.stored + "\n");
        EXPECT_EQ(l.map(CONF_Environment), c.expected) << c.stored;
    }
}

TEST(SettingsMaps, WrittenMapsEscapeSeparatorsAndReadBackUnchanged)
{
    Conf *conf = conf_new();
    conf_set_str_str(conf, CONF_Environment, "A,B", "x=y");
    conf_set_str_str(conf, CONF_Environment, "C\\", "");
    SettingsText file;
    EXPECT_TRUE(wmap(&file, "Environment", conf, CONF_Environment, true));
    EXPECT_EQ(file.value("Environment"), "A\\,B=x\\=y,C\\\\=");

    Conf *back = conf_new();
    EXPECT_TRUE(gppmap(&file, "Environment", back, CONF_Environment));
    EXPECT_STREQ(conf_get_str_str(back, CONF_Environment, "A,B"), "x=y");
    EXPECT_STREQ(conf_get_str_str(back, CONF_Environment, "C\\"), "");
    EXPECT_FALSE(gppmap(&file, "Missing", back, CONF_Environment));
    EXPECT_EQ(conf_get_str_nthstrkey(back, CONF_Environment, 0), nullptr) << "cleared first";
    conf_free(conf);
    conf_free(back);
}

TEST(SettingsMaps, DynamicForwardingsHaveTheirOwnStoredForm)
{
    Loaded l("PortForwardings=D8080=,L22=host:22,4D1080=ignored\n");
    EXPECT_EQ(l.map(CONF_PortForwardings), (Map{{"L8080", "D"}, {"L22", "host:22"}, {"4L1080", "D"}}));

    SettingsText out;
    EXPECT_TRUE(wmap(&out, "PortForwardings", l.conf, CONF_PortForwardings, true));
    EXPECT_EQ(out.value("PortForwardings"), "4D1080=,L22=host:22,D8080=");
}

TEST(SettingsMaps, HostKeySetsAreWrittenAsKeysOnly)
{
    Loaded l("SSHManualHostKeys=SHA256:abc,ssh-ed25519 AAAA\\=\n");
    EXPECT_EQ(l.map(CONF_SSHManualHostKeys), (Map{{"SHA256:abc", ""}, {"ssh-ed25519 AAAA=", ""}}));
    SettingsText out;
    EXPECT_TRUE(wmap(&out, "SSHManualHostKeys", l.conf, CONF_SSHManualHostKeys, false));
    EXPECT_EQ(out.value("SSHManualHostKeys"), "SHA256:abc,ssh-ed25519 AAAA\\=");
}

TEST(SettingsForms, TerminalModesOmittedFromAStoredMapAreOff)
{
    Loaded l("TerminalModes=ECHO=V1,INTR=^C\n");
    const Map modes = l.map(CONF_TerminalModes);
    EXPECT_EQ(modes.size(), 54u);
    EXPECT_EQ(modes.at("ECHO"), "V1");
    EXPECT_EQ(modes.at("INTR"), "^C");
    EXPECT_EQ(modes.at("ISIG"), "N");
    EXPECT_EQ(modes.at("IUTF8"), "A");
}

TEST(SettingsForms, ClipboardChoices)
{
    struct Case {
        const char *stored;
        int choice;
        const char *custom;
    };
    const Case cases[] = {
        {"MousePaste=custom:work\n", 3, "work"},
        {"MousePaste=custom:\n", 3, ""},
        {"MousePaste=explicit\n", 2, ""},
        {"MousePaste=implicit\n", 1, ""},
        {"MousePaste=none\n", 0, ""},
        {"MousePaste=Explicit\n", 0, ""},
        {"MousePaste=\n", 0, ""},
        {"", 1, ""},
    };
    for (const Case &c : cases) {
        Loaded l(c.stored);
        EXPECT_EQ(conf_get_int(l.conf, CONF_MousePaste), c.choice) << c.stored;
        EXPECT_STREQ(conf_get_str(l.conf, CONF_MousePasteCustom), c.custom) << c.stored;
    }
}

/* A colour that does not read as three components 0-255 keeps its default, so every colour
 * always has its three entries. */
TEST(SettingsForms, MalformedColoursKeepTheirDefaults)
{
    struct Case {
        const char *stored;
        int r, g, b;
    };
    const Case cases[] = {
        {"1,2,3", 1, 2, 3},         {" 1, 2, 3 and more", 1, 2, 3},
        {"1,2", 187, 187, 187},     {"red", 187, 187, 187},
        {"", 187, 187, 187},        {"1;2;3", 187, 187, 187},
        {"256,0,0", 187, 187, 187}, {"-1,0,0", 187, 187, 187},
    };
    for (const Case &c : cases) {
        Loaded l(std::string("Colour0=") + c.stored + "\n");
        EXPECT_EQ(conf_get_int_int(l.conf, CONF_Colour, 0), c.r) << c.stored;
        EXPECT_EQ(conf_get_int_int(l.conf, CONF_Colour, 1), c.g) << c.stored;
        EXPECT_EQ(conf_get_int_int(l.conf, CONF_Colour, 2), c.b) << c.stored;
        EXPECT_EQ(conf_get_int_int(l.conf, CONF_Colour, 3), 255) << "colour 1 untouched";
    }
}

TEST(SettingsForms, WordClassItemsThatAreMissingOrMalformedReadAsZero)
{
    Loaded l("Wordness64=5,x,7\n");
    EXPECT_EQ(conf_get_int_int(l.conf, CONF_Wordness, 64), 5);
    EXPECT_EQ(conf_get_int_int(l.conf, CONF_Wordness, 65), 0);
    EXPECT_EQ(conf_get_int_int(l.conf, CONF_Wordness, 66), 7);
    for (int ch = 67; ch < 96; ch++)
        EXPECT_EQ(conf_get_int_int(l.conf, CONF_Wordness, ch), 0) << ch;
    EXPECT_EQ(conf_get_int_int(l.conf, CONF_Wordness, 96), 1) << "the next block keeps its default";
}

TEST(SettingsForms, SingleValuesAndTheirOlderForms)
{
    struct Case {
        const char *stored;
        ConfKey key;
        int value;
    };
    const Case cases[] = {
        {"WarnOnClose=0\n", CONF_WarnOnClose, 0},
        {"TCPKeepalives=7\n", CONF_TCPKeepalives, 1},
        {"ScrollbackLines=123abc\n", CONF_ScrollbackLines, 123},
        {"ScrollbackLines=abc\n", CONF_ScrollbackLines, 0},
        {"ScrollbackLines=99999999999\n", CONF_ScrollbackLines, 2147483647},
        // Coded integers: stored forms, and a stored value outside the code gives the default.
        {"CloseOnExit=0\n", CONF_CloseOnExit, 1},
        {"CloseOnExit=2\n", CONF_CloseOnExit, 0},
        {"CloseOnExit=9\n", CONF_CloseOnExit, 2},
        {"BoldAsColour=2\n", CONF_BoldAsColour, 3},
        {"SshProt=1\n", CONF_SshProt, 0},
        {"SshProt=2\n", CONF_SshProt, 3},
        {"LogFileClash=1\n", CONF_LogFileClash, 1},
        {"Beep=5\n", CONF_Beep, 1},
        {"BugIgnore2=1\n", CONF_BugIgnore2, 1},
        {"BugDropStart=2\n", CONF_BugDropStart, 0},
        // Bell times are stored in microseconds.
        {"BellOverloadT=1500999\n", CONF_BellOverloadT, 1500},
        {"BellOverloadS=100000\n", CONF_BellOverloadS, 100},
        {"PingInterval=2\nPingIntervalSecs=5\n", CONF_PingInterval, 125},
        {"PingIntervalSecs=30\n", CONF_PingInterval, 30},
        // The proxy method, and the older proxy type with its SOCKS version.
        {"ProxyMethod=6\n", CONF_ProxyMethod, 6},
        {"ProxyType=1\n", CONF_ProxyMethod, 3},
        {"ProxyType=2\n", CONF_ProxyMethod, 2},
        {"ProxyType=2\nProxySOCKSVersion=4\n", CONF_ProxyMethod, 1},
        {"ProxyType=4\n", CONF_ProxyMethod, 5},
        {"ProxyMethod=9\nProxyType=3\n", CONF_ProxyMethod, 4},
        // The answer to title queries, and the older on/off switch.
        {"RemoteQTitleAction=0\n", CONF_RemoteQTitleAction, 0},
        {"NoRemoteQTitle=0\n", CONF_RemoteQTitleAction, 2},
        {"RemoteQTitleAction=7\nNoRemoteQTitle=1\n", CONF_RemoteQTitleAction, 1},
        // The HMAC workaround, and the older one that named it.
        {"BugHMAC2=1\n", CONF_BugHMAC2, 1},
        {"BugHMAC2=2\n", CONF_BugHMAC2, 0},
        {"BuggyMAC=1\n", CONF_BugHMAC2, 0},
        {"BugHMAC2=1\nBuggyMAC=1\n", CONF_BugHMAC2, 1},
        // A stored value outside the code gives automatic, never a value with no stored form.
        {"BugHMAC2=5\n", CONF_BugHMAC2, 2},
        // No connection backends: stored protocol and port are not taken.
        {"Protocol=ssh\nPortNumber=22\n", CONF_PortNumber, 0},
        {"GssapiRekey=9\n", CONF_GssapiRekey, 9},
    };
    for (const Case &c : cases) {
        Loaded l(c.stored);
        const int got = conf_key_info[c.key].value_type == CONF_TYPE_BOOL ? conf_get_bool(l.conf, c.key)
                                                                          : conf_get_int(l.conf, c.key);
        EXPECT_EQ(got, c.value) << c.stored;
    }
}

TEST(SettingsForms, TextsFileNamesAndFonts)
{
    Loaded l("WinTitle=a=b\r\nLogFileName=/var/log/x.log\nUserName=me\nFont=fixed\n"
             "BoldFontName=Mono Bold\nWideFont=\nTerminalType=vt100\nTerminalType=ignored\n");
    EXPECT_STREQ(conf_get_str(l.conf, CONF_WinTitle), "a=b");
    EXPECT_STREQ(conf_get_str(l.conf, CONF_TerminalType), "vt100");
    EXPECT_STREQ(filename_to_str(conf_get_filename(l.conf, CONF_LogFileName)), "/var/log/x.log");
    bool utf8 = true;
    EXPECT_STREQ(conf_get_str_ambi(l.conf, CONF_UserName, &utf8), "me");
    EXPECT_FALSE(utf8);
    // A font stored only under the key itself is an older server-side font name.
    EXPECT_STREQ(conf_get_fontspec(l.conf, CONF_Font)->name, "server:fixed");
    EXPECT_STREQ(conf_get_fontspec(l.conf, CONF_BoldFont)->name, "Mono Bold");
    EXPECT_STREQ(conf_get_fontspec(l.conf, CONF_WideFont)->name, "");
}

TEST(SettingsForms, RemoteUserName)
{
    Loaded given("UserName=alice\nUserNameFromEnvironment=1\n");
    char *name = get_remote_username(given.conf);
    EXPECT_STREQ(name, "alice");
    sfree(name);

    Loaded none("");
    EXPECT_EQ(get_remote_username(none.conf), nullptr);

    Loaded local("UserNameFromEnvironment=1\n");
    char *login = get_username();
    name = get_remote_username(local.conf);
    EXPECT_STREQ(name, login);
    sfree(name);
    sfree(login);
}

} // namespace
