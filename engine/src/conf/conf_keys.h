/*
 * The configuration keys: their indexes, value and subkey types, table defaults, save flags,
 * settings names and storage enums. The store (conf/conf.h) checks every access against this
 * table, and the settings loader and writer (settings/) walk it in order.
 */
#pragma once

#include <cstddef>
#include <cstdint>

/* Numbering fixed by the table: it appears in the serialised form of a store. */
enum ConfType : uint8_t {
    CONF_TYPE_NONE = 0, /* as a subkey type only: no subkey */
    CONF_TYPE_BOOL = 1,
    CONF_TYPE_INT = 2,
    CONF_TYPE_STR = 3,      /* text marked not UTF-8 */
    CONF_TYPE_UTF8 = 4,     /* text marked UTF-8 */
    CONF_TYPE_STR_AMBI = 5, /* text with a flag saying which */
    CONF_TYPE_FILENAME = 6,
    CONF_TYPE_FONT = 7,
};

/* Key indexes 0-212. A key is named after its settings name; the unnamed keys by index. */
enum ConfKey : int {
    CONF_HostName, CONF_PortNumber, CONF_Protocol, CONF_AddressFamily, CONF_CloseOnExit,
    CONF_WarnOnClose, CONF_PingInterval, CONF_TCPNoDelay, CONF_TCPKeepalives, CONF_LogHost,
    /* 10 */
    CONF_PreConnectCommand, CONF_ProxyExcludeList, CONF_ProxyDNS, CONF_ProxyLocalhost,
    CONF_ProxyMethod, CONF_ProxyHost, CONF_ProxyPort, CONF_ProxyUsername, CONF_ProxyPassword,
    CONF_ProxyTelnetCommand,
    /* 20 */
    CONF_ProxyLogToTerm, CONF_RemoteCommand, CONF_Unnamed22, CONF_NoPTY, CONF_Compression,
    CONF_KEX, CONF_HostKey, CONF_PreferKnownHostKeys, CONF_RekeyTime, CONF_RekeyBytes,
    /* 30 */
    CONF_TryAgent, CONF_AgentFwd, CONF_ChangeUsername, CONF_Cipher, CONF_PublicKeyFile,
    CONF_DetachedCertificate, CONF_AuthPlugin, CONF_SshProt, CONF_Unnamed38,
    CONF_ConnectionSharing,
    /* 40 */
    CONF_ConnectionSharingUpstream, CONF_ConnectionSharingDownstream, CONF_SSHManualHostKeys,
    CONF_SSH2DES, CONF_SshNoAuth, CONF_SshNoTrivialAuth, CONF_SshBanner, CONF_AuthTIS,
    CONF_AuthKI, CONF_AuthGSSAPI,
    /* 50 */
    CONF_AuthGSSAPIKEX, CONF_GssapiFwd, CONF_GssapiRekey, CONF_GSSLibs, CONF_GSSCustom,
    CONF_Unnamed55, CONF_Unnamed56, CONF_SshNoShell, CONF_Unnamed58, CONF_Unnamed59,
    /* 60 */
    CONF_TerminalType, CONF_TerminalSpeed, CONF_TerminalModes, CONF_Environment, CONF_UserName,
    CONF_UserNameFromEnvironment, CONF_LocalUserName, CONF_RFCEnviron, CONF_PassiveTelnet,
    CONF_SerialLine,
    /* 70 */
    CONF_SerialSpeed, CONF_SerialDataBits, CONF_SerialStopHalfbits, CONF_SerialParity,
    CONF_SerialFlowControl, CONF_SUPDUPLocation, CONF_SUPDUPCharset, CONF_SUPDUPMoreProcessing,
    CONF_SUPDUPScrolling, CONF_BackspaceIsDelete,
    /* 80 */
    CONF_RXVTHomeEnd, CONF_LinuxFunctionKeys, CONF_ShiftedArrowKeys, CONF_NoApplicationCursors,
    CONF_NoApplicationKeys, CONF_NoMouseReporting, CONF_NoRemoteResize, CONF_NoAltScreen,
    CONF_NoRemoteWinTitle, CONF_NoRemoteClearScroll,
    /* 90 */
    CONF_NoDBackspace, CONF_NoRemoteCharset, CONF_RemoteQTitleAction, CONF_ApplicationCursorKeys,
    CONF_ApplicationKeypad, CONF_NetHackKeypad, CONF_TelnetKey, CONF_TelnetRet, CONF_AltF4,
    CONF_AltSpace,
    /* 100 */
    CONF_AltOnly, CONF_LocalEcho, CONF_LocalEdit, CONF_AlwaysOnTop, CONF_FullScreenOnAltEnter,
    CONF_ScrollOnKey, CONF_ScrollOnDisp, CONF_EraseToScrollback, CONF_ComposeKey,
    CONF_CtrlAltKeys,
    /* 110 */
    CONF_Unnamed110, CONF_Unnamed111, CONF_WinTitle, CONF_ScrollbackLines, CONF_DECOriginMode,
    CONF_AutoWrapMode, CONF_LFImpliesCR, CONF_CurType, CONF_BlinkCur, CONF_Beep,
    /* 120 */
    CONF_BeepInd, CONF_BellOverload, CONF_BellOverloadN, CONF_BellOverloadT, CONF_BellOverloadS,
    CONF_BellWaveFile, CONF_ScrollBar, CONF_ScrollBarFullScreen, CONF_LockSize, CONF_BCE,
    /* 130 */
    CONF_BlinkText, CONF_WinNameAlways, CONF_TermWidth, CONF_TermHeight, CONF_Font,
    CONF_FontQuality, CONF_LogFileName, CONF_LogType, CONF_LogFileClash, CONF_LogFlush,
    /* 140 */
    CONF_LogHeader, CONF_SSHLogOmitPasswords, CONF_SSHLogOmitData, CONF_HideMousePtr,
    CONF_SunkenEdge, CONF_WindowBorder, CONF_Answerback, CONF_Printer, CONF_DisableArabicShaping,
    CONF_DisableBidi,
    /* 150 */
    CONF_DisableBracketedPaste, CONF_ANSIColour, CONF_Xterm256Colour, CONF_TrueColour,
    CONF_UseSystemColours, CONF_TryPalette, CONF_BoldAsColour, CONF_Colour, CONF_MouseIsXterm,
    CONF_RectSelect,
    /* 160 */
    CONF_PasteControls, CONF_RawCNP, CONF_UTF8linedraw, CONF_PasteRTF, CONF_MouseOverride,
    CONF_Wordness, CONF_MouseAutocopy, CONF_MousePaste, CONF_CtrlShiftIns, CONF_CtrlShiftCV,
    /* 170 */
    CONF_MousePasteCustom, CONF_CtrlShiftInsCustom, CONF_CtrlShiftCVCustom, CONF_FontVTMode,
    CONF_LineCodePage, CONF_CJKAmbigWide, CONF_UTF8Override, CONF_CapsLockCyr, CONF_X11Forward,
    CONF_X11Display,
    /* 180 */
    CONF_X11AuthType, CONF_X11AuthFile, CONF_LocalPortAcceptAll, CONF_RemotePortAcceptAll,
    CONF_PortForwardings, CONF_BugIgnore1, CONF_BugPlainPW1, CONF_BugRSA1, CONF_BugIgnore2,
    CONF_BugDeriveKey2,
    /* 190 */
    CONF_BugRSAPad2, CONF_BugPKSessID2, CONF_BugRekey2, CONF_BugMaxPkt2, CONF_BugOldGex2,
    CONF_BugWinadj, CONF_BugChanReq, CONF_BugDropStart, CONF_BugFilterKexinit,
    CONF_BugRSASHA2CertUserauth,
    /* 200 */
    CONF_BugHMAC2, CONF_StampUtmp, CONF_LoginShell, CONF_ScrollbarOnLeft, CONF_ShadowBold,
    CONF_BoldFont, CONF_WideFont, CONF_WideBoldFont, CONF_ShadowBoldOffset, CONF_CRImpliesLF,
    /* 210 */
    CONF_WindowClass, CONF_Unnamed211, CONF_Unnamed212,

    CONF_N_KEYS
};
static_assert(CONF_N_KEYS == 213);

/* One pair of an integer key's storage enum. */
struct ConfEnumValue {
    int value;   /* in the store */
    int storage; /* in the settings format */
    bool obsolete;
};

struct ConfStorageEnum {
    const ConfEnumValue *mappings;
    size_t nmappings;
};

enum : uint8_t {
    CONF_SAVE_CUSTOM = 1, /* the settings writer stores the key by special code */
    CONF_LOAD_CUSTOM = 2, /* the settings loader reads it by special code */
    CONF_NOT_SAVED = 4,   /* never written or read: always the table default */
};

struct ConfKeyInfo {
    ConfKey key; /* equals the row's index; checked when the table is compiled */
    ConfType subkey_type;
    ConfType value_type;
    uint8_t flags;
    int default_int;            /* BOOL and INT keys */
    const char *default_str;    /* STR, UTF8 and STR_AMBI keys */
    const char *save_keyword;   /* null for custom and unsaved keys */
    const ConfStorageEnum *storage_enum; /* some INT keys; null otherwise */
};

extern const ConfKeyInfo conf_key_info[CONF_N_KEYS];

bool conf_enum_map_to_storage(const ConfStorageEnum *e, int value, int *out);
bool conf_enum_map_from_storage(const ConfStorageEnum *e, int storage, int *out);
