/*
 * The configuration key table: one row per key of conf/conf_keys.h, in index order, with the
 * storage enums of the integer keys whose settings form is a coded value and the two lookups
 * through them. The rows are checked against their indexes when this file compiles.
 */
#include "conf/conf_keys.h"

namespace {

template <int N>
struct IdentityPairs {
    ConfEnumValue pairs[N];
    constexpr IdentityPairs(int first) : pairs{}
    {
        for (int i = 0; i < N; i++)
            pairs[i] = {first + i, first + i, false};
    }
};

template <size_t N>
constexpr ConfStorageEnum storage_enum(const ConfEnumValue (&pairs)[N])
{
    return {pairs, N};
}

constexpr IdentityPairs<2> pairs_0_1(0);
constexpr IdentityPairs<3> pairs_0_2(0);
constexpr IdentityPairs<5> pairs_0_4(0);
constexpr IdentityPairs<7> pairs_0_6(0);
constexpr IdentityPairs<9> pairs_0_8(0);
constexpr ConfEnumValue pairs_log_clash[] = {{1, 1, false}, {0, 0, false}, {-1, -1, false}};
/* Conf 2 is "automatic", stored as 0 so that an absent or zero setting means automatic. */
constexpr ConfEnumValue pairs_auto_off_on[] = {{1, 0, false}, {2, 1, false}, {0, 2, false}};
constexpr ConfEnumValue pairs_bold_style[] = {{1, 0, false}, {2, 1, false}, {3, 2, false}};
constexpr ConfEnumValue pairs_bug[] = {{2, 0, false}, {1, 1, false}, {0, 2, false}};
constexpr ConfEnumValue pairs_bug_on_off[] = {{1, 1, false}, {0, 2, false}};
/* Older files may say 1 or 2; both read as the nearest protocol still offered. */
constexpr ConfEnumValue pairs_ssh_prot[] = {
    {0, 0, false}, {0, 1, true}, {3, 2, true}, {3, 3, false}};

constexpr ConfStorageEnum enum_0_1 = storage_enum(pairs_0_1.pairs);
constexpr ConfStorageEnum enum_0_2 = storage_enum(pairs_0_2.pairs);
constexpr ConfStorageEnum enum_0_4 = storage_enum(pairs_0_4.pairs);
constexpr ConfStorageEnum enum_0_6 = storage_enum(pairs_0_6.pairs);
constexpr ConfStorageEnum enum_0_8 = storage_enum(pairs_0_8.pairs);
constexpr ConfStorageEnum enum_log_clash = storage_enum(pairs_log_clash);
constexpr ConfStorageEnum enum_auto_off_on = storage_enum(pairs_auto_off_on);
constexpr ConfStorageEnum enum_bold_style = storage_enum(pairs_bold_style);
constexpr ConfStorageEnum enum_bug = storage_enum(pairs_bug);
constexpr ConfStorageEnum enum_bug_on_off = storage_enum(pairs_bug_on_off);
constexpr ConfStorageEnum enum_ssh_prot = storage_enum(pairs_ssh_prot);

/* Row builders, one per kind of row. */
constexpr ConfKeyInfo boolean(ConfKey k, const char *kw, bool def)
{
    return {k, CONF_TYPE_NONE, CONF_TYPE_BOOL, 0, def ? 1 : 0, nullptr, kw, nullptr};
}
constexpr ConfKeyInfo integer(ConfKey k, const char *kw, int def,
                              const ConfStorageEnum *e = nullptr)
{
    return {k, CONF_TYPE_NONE, CONF_TYPE_INT, 0, def, nullptr, kw, e};
}
constexpr ConfKeyInfo text(ConfKey k, const char *kw, const char *def)
{
    return {k, CONF_TYPE_NONE, CONF_TYPE_STR, 0, 0, def, kw, nullptr};
}
constexpr ConfKeyInfo ambiguous_text(ConfKey k, const char *kw, const char *def)
{
    return {k, CONF_TYPE_NONE, CONF_TYPE_STR_AMBI, 0, 0, def, kw, nullptr};
}
constexpr ConfKeyInfo filename(ConfKey k, const char *kw)
{
    return {k, CONF_TYPE_NONE, CONF_TYPE_FILENAME, 0, 0, nullptr, kw, nullptr};
}
constexpr ConfKeyInfo font(ConfKey k, const char *kw)
{
    return {k, CONF_TYPE_NONE, CONF_TYPE_FONT, 0, 0, nullptr, kw, nullptr};
}
/* Saved under its keyword but read by special code. */
constexpr ConfKeyInfo load_custom(ConfKeyInfo row)
{
    row.flags |= CONF_LOAD_CUSTOM;
    return row;
}
/* Written and read only by special code, which also holds its defaults. */
constexpr ConfKeyInfo custom(ConfKey k, ConfType subkey, ConfType value)
{
    return {k, subkey, value, CONF_SAVE_CUSTOM | CONF_LOAD_CUSTOM, 0, nullptr, nullptr, nullptr};
}
constexpr ConfKeyInfo custom_list(ConfKey k)
{
    return custom(k, CONF_TYPE_INT, CONF_TYPE_INT);
}
constexpr ConfKeyInfo custom_map(ConfKey k)
{
    return custom(k, CONF_TYPE_STR, CONF_TYPE_STR);
}
constexpr ConfKeyInfo unsaved(ConfKey k, ConfType value, int def, const char *def_str)
{
    return {k, CONF_TYPE_NONE, value, CONF_NOT_SAVED, def, def_str, nullptr, nullptr};
}

#define K(name) CONF_##name, #name

}  // namespace

/* Declared extern in the header, so this definition keeps external linkage. */
constexpr ConfKeyInfo conf_key_info[CONF_N_KEYS] = {
    text(K(HostName), ""),
    load_custom(integer(K(PortNumber), 0)),
    custom(CONF_Protocol, CONF_TYPE_NONE, CONF_TYPE_INT),
    integer(K(AddressFamily), 0),
    integer(K(CloseOnExit), 2, &enum_auto_off_on),
    boolean(K(WarnOnClose), true),
    custom(CONF_PingInterval, CONF_TYPE_NONE, CONF_TYPE_INT),
    boolean(K(TCPNoDelay), true),
    boolean(K(TCPKeepalives), false),
    text(K(LogHost), ""),
    /* 10 */
    text(K(PreConnectCommand), ""),
    text(K(ProxyExcludeList), ""),
    integer(K(ProxyDNS), 2, &enum_auto_off_on),
    boolean(K(ProxyLocalhost), false),
    load_custom(integer(K(ProxyMethod), 0, &enum_0_8)),
    text(K(ProxyHost), "proxy"),
    integer(K(ProxyPort), 80),
    text(K(ProxyUsername), ""),
    text(K(ProxyPassword), ""),
    text(K(ProxyTelnetCommand), "connect %host %port\\n"),
    /* 20 */
    integer(K(ProxyLogToTerm), 1),
    ambiguous_text(K(RemoteCommand), ""),
    unsaved(CONF_Unnamed22, CONF_TYPE_STR_AMBI, 0, ""),
    boolean(K(NoPTY), false),
    boolean(K(Compression), false),
    custom_list(CONF_KEX),
    custom_list(CONF_HostKey),
    boolean(K(PreferKnownHostKeys), true),
    integer(K(RekeyTime), 60),
    text(K(RekeyBytes), "1G"),
    /* 30 */
    boolean(K(TryAgent), true),
    boolean(K(AgentFwd), false),
    boolean(K(ChangeUsername), false),
    custom_list(CONF_Cipher),
    filename(K(PublicKeyFile)),
    filename(K(DetachedCertificate)),
    text(K(AuthPlugin), ""),
    integer(K(SshProt), 3, &enum_ssh_prot),
    unsaved(CONF_Unnamed38, CONF_TYPE_BOOL, 0, nullptr),
    boolean(K(ConnectionSharing), false),
    /* 40 */
    boolean(K(ConnectionSharingUpstream), true),
    boolean(K(ConnectionSharingDownstream), true),
    custom_map(CONF_SSHManualHostKeys),
    boolean(K(SSH2DES), false),
    boolean(K(SshNoAuth), false),
    boolean(K(SshNoTrivialAuth), false),
    boolean(K(SshBanner), true),
    boolean(K(AuthTIS), false),
    boolean(K(AuthKI), true),
    custom(CONF_AuthGSSAPI, CONF_TYPE_NONE, CONF_TYPE_BOOL),
    /* 50 */
    custom(CONF_AuthGSSAPIKEX, CONF_TYPE_NONE, CONF_TYPE_BOOL),
    custom(CONF_GssapiFwd, CONF_TYPE_NONE, CONF_TYPE_BOOL),
    custom(CONF_GssapiRekey, CONF_TYPE_NONE, CONF_TYPE_INT),
    custom_list(CONF_GSSLibs),
    custom(CONF_GSSCustom, CONF_TYPE_NONE, CONF_TYPE_FILENAME),
    unsaved(CONF_Unnamed55, CONF_TYPE_BOOL, 0, nullptr),
    unsaved(CONF_Unnamed56, CONF_TYPE_BOOL, 0, nullptr),
    boolean(K(SshNoShell), false),
    unsaved(CONF_Unnamed58, CONF_TYPE_STR, 0, ""),
    unsaved(CONF_Unnamed59, CONF_TYPE_INT, 0, nullptr),
    /* 60 */
    text(K(TerminalType), "xterm"),
    text(K(TerminalSpeed), "38400,38400"),
    custom_map(CONF_TerminalModes),
    custom_map(CONF_Environment),
    ambiguous_text(K(UserName), ""),
    boolean(K(UserNameFromEnvironment), false),
    text(K(LocalUserName), ""),
    boolean(K(RFCEnviron), false),
    boolean(K(PassiveTelnet), false),
    text(K(SerialLine), ""),
    /* 70 */
    integer(K(SerialSpeed), 9600),
    integer(K(SerialDataBits), 8),
    integer(K(SerialStopHalfbits), 2),
    integer(K(SerialParity), 0),
    integer(K(SerialFlowControl), 1),
    text(K(SUPDUPLocation), "The Internet"),
    integer(K(SUPDUPCharset), 0),
    boolean(K(SUPDUPMoreProcessing), false),
    boolean(K(SUPDUPScrolling), false),
    boolean(K(BackspaceIsDelete), true),
    /* 80 */
    boolean(K(RXVTHomeEnd), false),
    integer(K(LinuxFunctionKeys), 0, &enum_0_6),
    integer(K(ShiftedArrowKeys), 0, &enum_0_1),
    boolean(K(NoApplicationCursors), false),
    boolean(K(NoApplicationKeys), false),
    boolean(K(NoMouseReporting), false),
    boolean(K(NoRemoteResize), false),
    boolean(K(NoAltScreen), false),
    boolean(K(NoRemoteWinTitle), false),
    boolean(K(NoRemoteClearScroll), false),
    /* 90 */
    boolean(K(NoDBackspace), false),
    boolean(K(NoRemoteCharset), false),
    load_custom(integer(K(RemoteQTitleAction), 0, &enum_0_2)),
    boolean(K(ApplicationCursorKeys), false),
    boolean(K(ApplicationKeypad), false),
    boolean(K(NetHackKeypad), false),
    boolean(K(TelnetKey), false),
    boolean(K(TelnetRet), true),
    boolean(K(AltF4), true),
    boolean(K(AltSpace), false),
    /* 100 */
    boolean(K(AltOnly), false),
    integer(K(LocalEcho), 2, &enum_0_2),
    integer(K(LocalEdit), 2, &enum_0_2),
    boolean(K(AlwaysOnTop), false),
    boolean(K(FullScreenOnAltEnter), false),
    boolean(K(ScrollOnKey), false),
    boolean(K(ScrollOnDisp), true),
    boolean(K(EraseToScrollback), true),
    boolean(K(ComposeKey), false),
    boolean(K(CtrlAltKeys), true),
    /* 110: flagged custom, but no code loads or saves them */
    custom(CONF_Unnamed110, CONF_TYPE_NONE, CONF_TYPE_BOOL),
    custom(CONF_Unnamed111, CONF_TYPE_NONE, CONF_TYPE_BOOL),
    text(K(WinTitle), ""),
    integer(K(ScrollbackLines), 2000),
    boolean(K(DECOriginMode), false),
    boolean(K(AutoWrapMode), true),
    boolean(K(LFImpliesCR), false),
    integer(K(CurType), 0),
    boolean(K(BlinkCur), false),
    integer(K(Beep), 1, &enum_0_4),
    /* 120 */
    integer(K(BeepInd), 0),
    boolean(K(BellOverload), true),
    integer(K(BellOverloadN), 5),
    custom(CONF_BellOverloadT, CONF_TYPE_NONE, CONF_TYPE_INT),
    custom(CONF_BellOverloadS, CONF_TYPE_NONE, CONF_TYPE_INT),
    filename(K(BellWaveFile)),
    boolean(K(ScrollBar), true),
    boolean(K(ScrollBarFullScreen), false),
    integer(K(LockSize), 0),
    boolean(K(BCE), true),
    /* 130 */
    boolean(K(BlinkText), false),
    boolean(K(WinNameAlways), true),
    integer(K(TermWidth), 80),
    integer(K(TermHeight), 24),
    font(K(Font)),
    integer(K(FontQuality), 0),
    filename(K(LogFileName)),
    integer(K(LogType), 0, &enum_0_4),
    integer(K(LogFileClash), -1, &enum_log_clash),
    boolean(K(LogFlush), true),
    /* 140 */
    boolean(K(LogHeader), true),
    boolean(K(SSHLogOmitPasswords), true),
    boolean(K(SSHLogOmitData), false),
    boolean(K(HideMousePtr), false),
    boolean(K(SunkenEdge), false),
    integer(K(WindowBorder), 1),
    text(K(Answerback), "Morva"),
    text(K(Printer), ""),
    boolean(K(DisableArabicShaping), false),
    boolean(K(DisableBidi), false),
    /* 150 */
    boolean(K(DisableBracketedPaste), false),
    boolean(K(ANSIColour), true),
    boolean(K(Xterm256Colour), true),
    boolean(K(TrueColour), true),
    boolean(K(UseSystemColours), false),
    boolean(K(TryPalette), false),
    integer(K(BoldAsColour), 2, &enum_bold_style),
    custom_list(CONF_Colour),
    integer(K(MouseIsXterm), 0, &enum_0_2),
    boolean(K(RectSelect), false),
    /* 160 */
    boolean(K(PasteControls), false),
    boolean(K(RawCNP), false),
    boolean(K(UTF8linedraw), false),
    boolean(K(PasteRTF), false),
    boolean(K(MouseOverride), true),
    custom_list(CONF_Wordness),
    boolean(K(MouseAutocopy), false),
    custom(CONF_MousePaste, CONF_TYPE_NONE, CONF_TYPE_INT),
    custom(CONF_CtrlShiftIns, CONF_TYPE_NONE, CONF_TYPE_INT),
    custom(CONF_CtrlShiftCV, CONF_TYPE_NONE, CONF_TYPE_INT),
    /* 170 */
    custom(CONF_MousePasteCustom, CONF_TYPE_NONE, CONF_TYPE_STR),
    custom(CONF_CtrlShiftInsCustom, CONF_TYPE_NONE, CONF_TYPE_STR),
    custom(CONF_CtrlShiftCVCustom, CONF_TYPE_NONE, CONF_TYPE_STR),
    integer(K(FontVTMode), 4, &enum_0_4),
    text(K(LineCodePage), ""),
    boolean(K(CJKAmbigWide), false),
    boolean(K(UTF8Override), true),
    boolean(K(CapsLockCyr), false),
    boolean(K(X11Forward), false),
    text(K(X11Display), ""),
    /* 180 */
    integer(K(X11AuthType), 1),
    filename(K(X11AuthFile)),
    boolean(K(LocalPortAcceptAll), false),
    boolean(K(RemotePortAcceptAll), false),
    custom_map(CONF_PortForwardings),
    integer(K(BugIgnore1), 2, &enum_bug),
    integer(K(BugPlainPW1), 2, &enum_bug),
    integer(K(BugRSA1), 2, &enum_bug),
    integer(K(BugIgnore2), 2, &enum_bug),
    integer(K(BugDeriveKey2), 2, &enum_bug),
    /* 190 */
    integer(K(BugRSAPad2), 2, &enum_bug),
    integer(K(BugPKSessID2), 2, &enum_bug),
    integer(K(BugRekey2), 2, &enum_bug),
    integer(K(BugMaxPkt2), 2, &enum_bug),
    integer(K(BugOldGex2), 2, &enum_bug),
    integer(K(BugWinadj), 2, &enum_bug),
    integer(K(BugChanReq), 2, &enum_bug),
    integer(K(BugDropStart), 1, &enum_bug_on_off),
    integer(K(BugFilterKexinit), 1, &enum_bug_on_off),
    integer(K(BugRSASHA2CertUserauth), 2, &enum_bug),
    /* 200 */
    load_custom(integer(K(BugHMAC2), 2, &enum_bug)),
    boolean(K(StampUtmp), true),
    boolean(K(LoginShell), true),
    boolean(K(ScrollbarOnLeft), false),
    boolean(K(ShadowBold), false),
    font(K(BoldFont)),
    font(K(WideFont)),
    font(K(WideBoldFont)),
    integer(K(ShadowBoldOffset), 1),
    boolean(K(CRImpliesLF), false),
    /* 210 */
    text(K(WindowClass), ""),
    unsaved(CONF_Unnamed211, CONF_TYPE_BOOL, 0, nullptr),
    unsaved(CONF_Unnamed212, CONF_TYPE_STR, 0, ""),
};

#undef K

namespace {

constexpr bool rows_follow_indexes()
{
    for (int i = 0; i < CONF_N_KEYS; i++)
        if (conf_key_info[i].key != i)
            return false;
    return true;
}
static_assert(rows_follow_indexes());

constexpr int rows_with_flags(uint8_t flags)
{
    int n = 0;
    for (const ConfKeyInfo &row : conf_key_info)
        n += row.flags == flags;
    return n;
}
static_assert(rows_with_flags(0) == 174);
static_assert(rows_with_flags(CONF_SAVE_CUSTOM | CONF_LOAD_CUSTOM) == 27);
static_assert(rows_with_flags(CONF_LOAD_CUSTOM) == 4);
static_assert(rows_with_flags(CONF_NOT_SAVED) == 8);

}  // namespace

bool conf_enum_map_to_storage(const ConfStorageEnum *e, int value, int *out)
{
    for (size_t i = 0; i < e->nmappings; i++) {
        const ConfEnumValue &pair = e->mappings[i];
        if (pair.value == value && !pair.obsolete) {
            *out = pair.storage;
            return true;
        }
    }
    return false;
}

bool conf_enum_map_from_storage(const ConfStorageEnum *e, int storage, int *out)
{
    for (size_t i = 0; i < e->nmappings; i++) {
        if (e->mappings[i].storage == storage) {
            *out = e->mappings[i].value;
            return true;
        }
    }
    return false;
}
