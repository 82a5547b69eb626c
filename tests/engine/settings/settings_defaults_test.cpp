/*
 * The built-in defaults: a Conf loaded with no settings source, checked key by key against the
 * lists of defaults (booleans, integers, texts, file names, fonts, the specially loaded keys,
 * the algorithm orders, maps, colours and word classes), and a check that no key is left out.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/filename.h"
#include "base/memory.h"
#include "conf/conf.h"
#include "settings/preference_lists.h"
#include "settings/settings.h"

namespace {

enum class Kind { Bool, Int, Str, Ambi, File, Font };

struct Expected {
    ConfKey key;
    const char *name;
    Kind kind;
    int number;
    const char *text;
};

#define B(k, v)                                                                                              \
    Expected { CONF_##k, #k, Kind::Bool, (v), nullptr }
#define I(k, v)                                                                                              \
    Expected { CONF_##k, #k, Kind::Int, (v), nullptr }
#define S(k, v)                                                                                              \
    Expected { CONF_##k, #k, Kind::Str, 0, (v) }
#define A(k, v)                                                                                              \
    Expected { CONF_##k, #k, Kind::Ambi, 0, (v) }
#define F(k, v)                                                                                              \
    Expected { CONF_##k, #k, Kind::File, 0, (v) }
#define FONT(k)                                                                                              \
    Expected { CONF_##k, #k, Kind::Font, 0, "" }

const std::vector<Expected> plain_defaults = {
    // Booleans.
    B(WarnOnClose, 1),
    B(TCPNoDelay, 1),
    B(TCPKeepalives, 0),
    B(ProxyLocalhost, 0),
    B(NoPTY, 0),
    B(Compression, 0),
    B(PreferKnownHostKeys, 1),
    B(TryAgent, 1),
    B(AgentFwd, 0),
    B(ChangeUsername, 0),
    B(ConnectionSharing, 0),
    B(ConnectionSharingUpstream, 1),
    B(ConnectionSharingDownstream, 1),
    B(SSH2DES, 0),
    B(SshNoAuth, 0),
    B(SshNoTrivialAuth, 0),
    B(SshBanner, 1),
    B(AuthTIS, 0),
    B(AuthKI, 1),
    B(SshNoShell, 0),
    B(UserNameFromEnvironment, 0),
    B(RFCEnviron, 0),
    B(PassiveTelnet, 0),
    B(SUPDUPMoreProcessing, 0),
    B(SUPDUPScrolling, 0),
    B(BackspaceIsDelete, 1),
    B(RXVTHomeEnd, 0),
    B(NoApplicationCursors, 0),
    B(NoApplicationKeys, 0),
    B(NoMouseReporting, 0),
    B(NoRemoteResize, 0),
    B(NoAltScreen, 0),
    B(NoRemoteWinTitle, 0),
    B(NoRemoteClearScroll, 0),
    B(NoDBackspace, 0),
    B(NoRemoteCharset, 0),
    B(ApplicationCursorKeys, 0),
    B(ApplicationKeypad, 0),
    B(NetHackKeypad, 0),
    B(TelnetKey, 0),
    B(TelnetRet, 1),
    B(AltF4, 1),
    B(AltSpace, 0),
    B(AltOnly, 0),
    B(AlwaysOnTop, 0),
    B(FullScreenOnAltEnter, 0),
    B(ScrollOnKey, 0),
    B(ScrollOnDisp, 1),
    B(EraseToScrollback, 1),
    B(ComposeKey, 0),
    B(CtrlAltKeys, 1),
    B(DECOriginMode, 0),
    B(AutoWrapMode, 1),
    B(LFImpliesCR, 0),
    B(BlinkCur, 0),
    B(BellOverload, 1),
    B(ScrollBar, 1),
    B(ScrollBarFullScreen, 0),
    B(BCE, 1),
    B(BlinkText, 0),
    B(WinNameAlways, 1),
    B(LogFlush, 1),
    B(LogHeader, 1),
    B(SSHLogOmitPasswords, 1),
    B(SSHLogOmitData, 0),
    B(HideMousePtr, 0),
    B(SunkenEdge, 0),
    B(DisableArabicShaping, 0),
    B(DisableBidi, 0),
    B(DisableBracketedPaste, 0),
    B(ANSIColour, 1),
    B(Xterm256Colour, 1),
    B(TrueColour, 1),
    B(UseSystemColours, 0),
    B(TryPalette, 0),
    B(RectSelect, 0),
    B(PasteControls, 0),
    B(RawCNP, 0),
    B(UTF8linedraw, 0),
    B(PasteRTF, 0),
    B(MouseOverride, 1),
    B(MouseAutocopy, 0),
    B(CJKAmbigWide, 0),
    B(UTF8Override, 1),
    B(CapsLockCyr, 0),
    B(X11Forward, 0),
    B(LocalPortAcceptAll, 0),
    B(RemotePortAcceptAll, 0),
    B(StampUtmp, 1),
    B(LoginShell, 1),
    B(ScrollbarOnLeft, 0),
    B(ShadowBold, 0),
    B(CRImpliesLF, 0),
    // Integers.
    I(AddressFamily, 0),
    I(CloseOnExit, 2),
    I(ProxyDNS, 2),
    I(ProxyPort, 80),
    I(ProxyLogToTerm, 1),
    I(RekeyTime, 60),
    I(SshProt, 3),
    I(SerialSpeed, 9600),
    I(SerialDataBits, 8),
    I(SerialStopHalfbits, 2),
    I(SerialParity, 0),
    I(SerialFlowControl, 1),
    I(SUPDUPCharset, 0),
    I(LinuxFunctionKeys, 0),
    I(ShiftedArrowKeys, 0),
    I(LocalEcho, 2),
    I(LocalEdit, 2),
    I(ScrollbackLines, 2000),
    I(CurType, 0),
    I(Beep, 1),
    I(BeepInd, 0),
    I(BellOverloadN, 5),
    I(LockSize, 0),
    I(TermWidth, 80),
    I(TermHeight, 24),
    I(FontQuality, 0),
    I(LogType, 0),
    I(LogFileClash, -1),
    I(WindowBorder, 1),
    I(BoldAsColour, 2),
    I(MouseIsXterm, 0),
    I(FontVTMode, 4),
    I(X11AuthType, 1),
    I(BugIgnore1, 2),
    I(BugPlainPW1, 2),
    I(BugRSA1, 2),
    I(BugIgnore2, 2),
    I(BugDeriveKey2, 2),
    I(BugRSAPad2, 2),
    I(BugPKSessID2, 2),
    I(BugRekey2, 2),
    I(BugMaxPkt2, 2),
    I(BugOldGex2, 2),
    I(BugWinadj, 2),
    I(BugChanReq, 2),
    I(BugDropStart, 1),
    I(BugFilterKexinit, 1),
    I(BugRSASHA2CertUserauth, 2),
    I(ShadowBoldOffset, 1),
    // Texts.
    S(ProxyHost, "proxy"),
    S(ProxyTelnetCommand, "connect %host %port\\n"),
    S(RekeyBytes, "1G"),
    S(TerminalType, "xterm"),
    S(TerminalSpeed, "38400,38400"),
    S(SerialLine, "/dev/ttyS0"),
    S(SUPDUPLocation, "The Internet"),
    S(Answerback, "Morva"),
    S(HostName, ""),
    S(LogHost, ""),
    S(PreConnectCommand, ""),
    S(ProxyExcludeList, ""),
    S(ProxyUsername, ""),
    S(ProxyPassword, ""),
    S(AuthPlugin, ""),
    S(LocalUserName, ""),
    S(WinTitle, ""),
    S(Printer, ""),
    S(LineCodePage, ""),
    S(X11Display, ""),
    S(WindowClass, ""),
    A(RemoteCommand, ""),
    A(UserName, ""),
    // File names and fonts.
    F(LogFileName, "morva.log"),
    F(PublicKeyFile, ""),
    F(DetachedCertificate, ""),
    F(BellWaveFile, ""),
    F(X11AuthFile, ""),
    FONT(Font),
    FONT(BoldFont),
    FONT(WideFont),
    FONT(WideBoldFont),
    // The unsaved unnamed keys hold their table defaults.
    A(Unnamed22, ""),
    B(Unnamed38, 0),
    B(Unnamed55, 0),
    B(Unnamed56, 0),
    S(Unnamed58, ""),
    I(Unnamed59, 0),
    B(Unnamed211, 0),
    S(Unnamed212, ""),
    // Specially loaded keys with a single value.
    I(Protocol, 0),
    I(PortNumber, 0),
    I(PingInterval, 0),
    I(ProxyMethod, 0),
    B(GssapiFwd, 0),
    B(AuthGSSAPI, 1),
    B(AuthGSSAPIKEX, 1),
    I(GssapiRekey, 2),
    F(GSSCustom, ""),
    I(RemoteQTitleAction, 1),
    I(BellOverloadT, 2000),
    I(BellOverloadS, 5000),
    I(MousePaste, 1),
    I(CtrlShiftIns, 1),
    I(CtrlShiftCV, 0),
    S(MousePasteCustom, ""),
    S(CtrlShiftInsCustom, ""),
    S(CtrlShiftCVCustom, ""),
    I(BugHMAC2, 2),
};

#undef B
#undef I
#undef S
#undef A
#undef F
#undef FONT

/* Keys whose default is a list or map, checked by the tests below. */
const std::set<ConfKey> compound_keys = {
    CONF_TerminalModes, CONF_Environment, CONF_PortForwardings, CONF_SSHManualHostKeys, CONF_Cipher, CONF_KEX,
    CONF_HostKey,       CONF_GSSLibs,     CONF_Colour,          CONF_Wordness,
};

class Defaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        conf = conf_new();
        load_open_settings(nullptr, conf);
    }
    void TearDown() override { conf_free(conf); }

    Conf *conf = nullptr;
};

TEST_F(Defaults, EveryPlainKeyHoldsItsDefault)
{
    for (const Expected &e : plain_defaults) {
        SCOPED_TRACE(e.name);
        switch (e.kind) {
        case Kind::Bool: EXPECT_EQ(conf_get_bool(conf, e.key), e.number != 0); break;
        case Kind::Int: EXPECT_EQ(conf_get_int(conf, e.key), e.number); break;
        case Kind::Str: EXPECT_STREQ(conf_get_str(conf, e.key), e.text); break;
        case Kind::Ambi: {
            bool utf8 = true;
            EXPECT_STREQ(conf_get_str_ambi(conf, e.key, &utf8), e.text);
            EXPECT_FALSE(utf8);
            break;
        }
        case Kind::File: EXPECT_STREQ(filename_to_str(conf_get_filename(conf, e.key)), e.text); break;
        case Kind::Font: EXPECT_STREQ(conf_get_fontspec(conf, e.key)->name, e.text); break;
        }
    }
}

TEST_F(Defaults, TheListsCoverEveryKeyButTheTwoNeverLoaded)
{
    std::set<int> covered;
    for (const Expected &e : plain_defaults)
        EXPECT_TRUE(covered.insert(e.key).second) << e.name << " listed twice";
    for (ConfKey key : compound_keys)
        covered.insert(key);
    for (int k = 0; k < CONF_N_KEYS; k++) {
        if (k == CONF_Unnamed110 || k == CONF_Unnamed111)
            EXPECT_FALSE(covered.count(k));
        else
            EXPECT_TRUE(covered.count(k)) << "key " << k << " has no expected default";
    }
}

TEST_F(Defaults, AlgorithmOrdersAreTheStockOrders)
{
    struct Case {
        ConfKey key;
        const PrefList &list;
        const char *names;
    };
    const Case cases[] = {
        {CONF_Cipher, cipher_prefs, "aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour"},
        {CONF_KEX, kex_prefs,
         "ntru-curve25519,mlkem-curve25519,mlkem-nist,ecdh,dh-gex-sha1,dh-group18-sha512,"
         "dh-group17-sha512,dh-group16-sha512,dh-group15-sha512,dh-group14-sha1,rsa,WARN,"
         "dh-group1-sha1"},
        {CONF_HostKey, hostkey_prefs, "ed448,ed25519,ecdsa,rsa,dsa,WARN"},
        {CONF_GSSLibs, gsslib_prefs, ""},
    };
    for (const Case &c : cases) {
        char *names = prefs_to_str(conf, c.key, c.list);
        EXPECT_STREQ(names, c.names);
        sfree(names);
    }
}

TEST_F(Defaults, MapsAreEmptyExceptTheTerminalModes)
{
    for (ConfKey key : {CONF_Environment, CONF_PortForwardings, CONF_SSHManualHostKeys})
        EXPECT_EQ(conf_get_str_nthstrkey(conf, key, 0), nullptr) << key;

    const std::vector<std::string> modes = {
        "INTR",   "QUIT",   "ERASE",   "KILL",   "EOF",    "EOL",     "EOL2",   "START",  "STOP",
        "SUSP",   "DSUSP",  "REPRINT", "WERASE", "LNEXT",  "FLUSH",   "SWTCH",  "STATUS", "DISCARD",
        "IGNPAR", "PARMRK", "INPCK",   "ISTRIP", "INLCR",  "IGNCR",   "ICRNL",  "IUCLC",  "IXON",
        "IXANY",  "IXOFF",  "IMAXBEL", "IUTF8",  "ISIG",   "ICANON",  "XCASE",  "ECHO",   "ECHOE",
        "ECHOK",  "ECHONL", "NOFLSH",  "TOSTOP", "IEXTEN", "ECHOCTL", "ECHOKE", "PENDIN", "OPOST",
        "OLCUC",  "ONLCR",  "OCRNL",   "ONOCR",  "ONLRET", "CS7",     "CS8",    "PARENB", "PARODD",
    };
    ASSERT_EQ(modes.size(), 54u);
    std::set<std::string> stored;
    const char *subkey = nullptr;
    while (const char *value = conf_get_str_strs(conf, CONF_TerminalModes, subkey, &subkey)) {
        stored.insert(subkey);
        EXPECT_STREQ(value, "A") << subkey;
    }
    EXPECT_EQ(stored, std::set<std::string>(modes.begin(), modes.end()));
}

TEST_F(Defaults, ColoursAndWordClasses)
{
    const int colours[22][3] = {
        {187, 187, 187}, {255, 255, 255}, {0, 0, 0},       {85, 85, 85},    {0, 0, 0},     {0, 255, 0},
        {0, 0, 0},       {85, 85, 85},    {187, 0, 0},     {255, 85, 85},   {0, 187, 0},   {85, 255, 85},
        {187, 187, 0},   {255, 255, 85},  {0, 0, 187},     {85, 85, 255},   {187, 0, 187}, {255, 85, 255},
        {0, 187, 187},   {85, 255, 255},  {187, 187, 187}, {255, 255, 255},
    };
    for (int i = 0; i < 22; i++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(conf_get_int_int(conf, CONF_Colour, 3 * i + c), colours[i][c])
                << "colour " << i << " component " << c;

    // Space and controls 0; letters, digits, '"', '-', '.', '/', '_' and Latin-1 letters 2;
    // other punctuation 1.
    auto expected_class = [](int ch) {
        if (ch <= ' ')
            return 0;
        if (ch < 128)
            return (isalnum(ch) || strchr("\"-./_", ch)) ? 2 : 1;
        if (ch < 192 || ch == 215 || ch == 247)
            return 1;
        return 2;
    };
    for (int ch = 0; ch < 256; ch++)
        EXPECT_EQ(conf_get_int_int(conf, CONF_Wordness, ch), expected_class(ch)) << "char " << ch;
    EXPECT_EQ(conf_get_int_int(conf, CONF_Wordness, 'A'), 2);
    EXPECT_EQ(conf_get_int_int(conf, CONF_Wordness, ','), 1);
}

TEST_F(Defaults, UnloadedCustomKeysHaveNoEntry)
{
    EXPECT_DEATH(conf_get_bool(conf, CONF_Unnamed110), "assertion failed");
    EXPECT_DEATH(conf_get_bool(conf, CONF_Unnamed111), "assertion failed");
}

} // namespace
