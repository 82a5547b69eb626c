/*
 * One Windows session carried over to a profile: protocol, endpoint, serial line, close on
 * exit, Rlogin speed, SSH-only options elsewhere, the terminal tables (flags, numbers at their
 * bounds, the special numbers, character-set names, clipboard targets, palette and word
 * classes), the notices that go first, logging and key paths. Each case imports one session "s".
 */
#include "kit/windows/windows_session_mapping.h"

#include "windows_export_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using namespace kit;
using namespace kit_test;
using testing::ElementsAre;

namespace {

TerminalOptions terminalOf(const std::vector<std::string> &lines)
{
    auto result = importSession(sshTo("h", lines));
    if (!result.profile)
        throw std::runtime_error("skipped: " + result.skipped);
    return result.profile->terminalOptions();
}

const std::string mouseEnding =
    " Control-right-click opens the menu in every preset. Application mouse reporting "
    "retains physical buttons unless Shift overrides. Review Window \u2192 Selection "
    "before Open. Import accesses no clipboard.";
const std::string copyReview = " Review Window \u2192 Selection \u2192 Copy before Open.";

} // namespace

TEST(WindowsSessionConversion, AnEmptySession)
{
    EXPECT_EQ(importSession({}).skipped, "Enter a host name or device path.");

    auto import = decodeUtf8(exportOf({session("default%20settings", {})}));
    ASSERT_EQ(import.archive.profiles().size(), 1u);
    const auto &p = import.archive.profiles()[0];
    EXPECT_EQ(p.id, SessionArchive::defaultSettingsID);
    EXPECT_EQ(p.name, "Default Settings");
    EXPECT_EQ(p.kind, ConnectionKind::ssh);
    EXPECT_EQ(p.host, "");
    EXPECT_EQ(p.port, 22);
    EXPECT_EQ(p.username, "");
    EXPECT_EQ(p.closeOnExit, CloseOnExit::clean);
    EXPECT_EQ(p.baud, 9600);
    EXPECT_FALSE(p.serial);
    ASSERT_TRUE(p.terminal && p.logging && p.connection);

    TerminalOptions expected;
    expected.setValue(TerminalValue::mouse_is_xterm, 0);
    expected.setValue(TerminalValue::funky_type, 0);
    expected.setValue(TerminalValue::sharrow_type, 0);
    expected.setValue(TerminalValue::savelines, 2000);
    expected.insertClipboardMode = ClipboardShortcutMode::system;
    expected.controlShiftClipboardMode = ClipboardShortcutMode::none;
    expected.mousePasteTarget = MousePasteTarget::system;
    EXPECT_EQ(*p.terminal, expected);
    EXPECT_EQ(*p.logging, LoggingOptions{});
    EXPECT_EQ(p.connection->proxy, std::nullopt);
    EXPECT_TRUE(p.connection->forwardings.empty());
}

TEST(WindowsSessionConversion, ProtocolsAndEndpoints)
{
    struct Case {
        std::vector<std::string> lines;
        ConnectionKind kind;
        std::int64_t port;
    } cases[] = {
        {{}, ConnectionKind::ssh, 22},
        {{str("Protocol", "RAW")}, ConnectionKind::raw, 23},
        {{str("Protocol", "telnet")}, ConnectionKind::telnet, 23},
        {{str("Protocol", "Rlogin")}, ConnectionKind::rlogin, 513},
        {{str("Protocol", "ssh"), dword("PortNumber", 2222)}, ConnectionKind::ssh, 2222},
    };
    for (const auto &c : cases) {
        auto result = importSession(sshTo("db7", c.lines));
        ASSERT_TRUE(result.profile) << result.skipped;
        EXPECT_EQ(result.profile->kind, c.kind);
        EXPECT_EQ(result.profile->port, c.port);
        EXPECT_EQ(result.profile->host, "db7");
    }
    auto named = importSession(sshTo("h", {str("UserName", "ana")}));
    EXPECT_EQ(named.profile->username, "ana");

    const std::string separate =
        "This protocol or Windows serial device needs a separate migration workflow.";
    EXPECT_EQ(importSession({str("Protocol", "supdup")}).skipped, separate);
    EXPECT_EQ(importSession({dword("Protocol", 1)}).skipped, unsupportedValue("Protocol"));
    for (const char *name : {"PreConnectCommand", "LogHost", "DetachedCertificate"}) {
        EXPECT_EQ(
            importSession(sshTo("h", {str(name, "x")})).skipped,
            std::string(name) +
                " changes the connection or trust requirements and needs a separate migration workflow.");
        EXPECT_TRUE(importSession(sshTo("h", {str(name, "")})).profile) << name;
    }
    EXPECT_EQ(importSession(sshTo("h", {dword("PortNumber", 0)})).skipped, "Choose a port from 1 to 65535.");
}

TEST(WindowsSessionConversion, SerialSessions)
{
    const std::string serialNotice = "Serial speed/framing are preserved using Windows defaults for omitted "
                                     "members: 9600 baud, 8 data bits, 1 "
                                     "stop bit, no parity, XON/XOFF. Review the mapped device and settings "
                                     "before Open; driver/hardware support "
                                     "is not certified.";
    auto bound = importSession({str("Protocol", "SERIAL"), str("SerialLine", "COM3")}, "/dev/ttyUSB0");
    ASSERT_TRUE(bound.profile) << bound.skipped;
    EXPECT_EQ(bound.profile->host, "/dev/ttyUSB0");
    EXPECT_EQ(bound.profile->baud, 9600);
    EXPECT_EQ(bound.profile->serial, (SerialOptions{8, 1, SerialParity::none, SerialFlowControl::xonXoff}));
    EXPECT_EQ(
        bound.notices[1],
        "Windows serial device reference replaced with your explicit Linux /dev/ binding. Import opens no "
        "device. Review Connection \u2192 Serial before Open; verify the selected adapter and driver support "
        "the requested speed/framing. No device match was inferred.");
    EXPECT_EQ(bound.notices[2], serialNotice);

    auto framed = importSession({str("Protocol", "serial"), dword("SerialSpeed", 115200),
                                 dword("SerialDataBits", 7), dword("SerialStopHalfbits", 4),
                                 dword("SerialParity", 2), dword("SerialFlowControl", 2)},
                                "/dev/ttyS1");
    ASSERT_TRUE(framed.profile) << framed.skipped;
    EXPECT_EQ(framed.profile->baud, 115200);
    EXPECT_EQ(framed.profile->serial, (SerialOptions{7, 2, SerialParity::even, SerialFlowControl::rtsCts}));

    // On another kind the group is kept, inactive, once any member is present.
    auto dormant = importSession(sshTo("h", {"\"SerialSpeed\"=dword:0001c200"}));
    ASSERT_TRUE(dormant.profile);
    EXPECT_EQ(dormant.profile->baud, 115200);
    EXPECT_EQ(dormant.profile->serial, (SerialOptions{8, 1, SerialParity::none, SerialFlowControl::xonXoff}));
    EXPECT_THAT(dormant.noticeStarting("Serial speed/framing preferences are retained but inactive"),
                testing::HasSubstr("choose a real /dev/ device on this computer before Open."));
    EXPECT_FALSE(importSession(sshTo("h")).profile->serial);

    struct Bound {
        const char *name;
        std::int64_t accepted[2];
        std::int64_t refused[2];
    } bounds[] = {
        {"SerialSpeed", {50, 4000000}, {49, 4000001}}, {"SerialDataBits", {5, 8}, {4, 9}},
        {"SerialStopHalfbits", {2, 4}, {3, 1}},        {"SerialParity", {0, 2}, {-1, 3}},
        {"SerialFlowControl", {0, 2}, {-1, 3}},
    };
    for (const auto &b : bounds) {
        for (auto v : b.accepted)
            EXPECT_TRUE(importSession({str("Protocol", "serial"), dword(b.name, v)}, "/dev/ttyS0").profile)
                << b.name << " " << v;
        for (auto v : b.refused)
            EXPECT_EQ(importSession({str("Protocol", "serial"), dword(b.name, v)}, "/dev/ttyS0").skipped,
                      unsupportedValue(b.name))
                << v;
    }
    EXPECT_EQ(
        importSession({str("Protocol", "serial"), str("SerialLine", std::string(1025, 'C'))}, "/dev/ttyS0")
            .skipped,
        unsupportedValue("SerialLine"));
    EXPECT_EQ(
        importSession({str("Protocol", "serial")}, "/dev/tty S0").skipped,
        "Choose a normalized absolute /dev/ device path without spaces or control characters. Blank mappings "
        "skip that session.");
}

// Dormant framing reaches the connection helper only once the user picks Serial and a device,
// and a trip to SSH and back changes nothing.
TEST(WindowsSessionConversion, DormantSerialFramingActivatesOnlyAsSerial)
{
    auto dormant = importSession(
        sshTo("h", {dword("SerialSpeed", 115200), dword("SerialDataBits", 7), dword("SerialStopHalfbits", 4),
                    dword("SerialParity", 2), dword("SerialFlowControl", 2)}));
    ASSERT_TRUE(dormant.profile) << dormant.skipped;
    kit::ConnectionProfile profile = *dormant.profile;
    EXPECT_THAT(profile.trelkArguments(), testing::Not(testing::Contains("-sercfg")));
    profile.selectProtocol(ConnectionKind::serial);
    profile.host = "/dev/cu.disposable";
    const std::vector<std::string> serial{"-serial", "/dev/cu.disposable", "-sercfg", "115200,7,e,2,R"};
    EXPECT_EQ(profile.trelkArguments(), serial);
    profile.selectProtocol(ConnectionKind::ssh);
    profile.selectProtocol(ConnectionKind::serial);
    EXPECT_EQ(profile.trelkArguments(), serial);
}

TEST(WindowsSessionConversion, CloseOnExitAndRloginSpeed)
{
    const std::pair<std::int64_t, CloseOnExit> closes[] = {
        {0, CloseOnExit::never}, {1, CloseOnExit::clean}, {2, CloseOnExit::always}};
    for (const auto &[number, close] : closes)
        EXPECT_EQ(importSession(sshTo("h", {dword("CloseOnExit", number)})).profile->closeOnExit, close);
    EXPECT_EQ(importSession(sshTo("h", {dword("CloseOnExit", 3)})).skipped, unsupportedValue("CloseOnExit"));

    auto rlogin = [](const std::string &speed) {
        return importSession(sshTo("h", {str("Protocol", "rlogin"), str("TerminalSpeed", speed)}));
    };
    auto kept = rlogin("38400,38400");
    ASSERT_TRUE(kept.profile) << kept.skipped;
    EXPECT_EQ(kept.profile->connectionOptions().rloginTerminalSpeed, "38400");
    EXPECT_NE(kept.noticeStarting("TerminalSpeed imports only the first"), "(none)");
    EXPECT_EQ(rlogin("4000000,1").profile->connectionOptions().rloginTerminalSpeed, "4000000");
    for (const char *refused : {"38400", "0,0", "38400,x", "4000001,1", "12345678,1", "1,2,3", ",1", "+1,1"})
        EXPECT_EQ(rlogin(refused).skipped, unsupportedValue("TerminalSpeed")) << refused;
    // Other kinds never read it.
    auto telnet = importSession(sshTo("h", {str("Protocol", "telnet"), str("TerminalSpeed", "x")}));
    EXPECT_EQ(telnet.noticeStarting("Not imported: "),
              "Not imported: TerminalSpeed. Kestrune defaults apply to unsupported settings.");
}

TEST(WindowsSessionConversion, SSHOnlyOptionsRefuseOtherKinds)
{
    const std::string sshOnly =
        "RemoteCommand, SshNoShell, AgentFwd or PortForwardings requires an SSH session; "
        "review this connection separately.";
    for (const auto &line : {dword("AgentFwd", 1), str("RemoteCommand", "uptime"), dword("SshNoShell", 1),
                             str("PortForwardings", "L8080=web:80")}) {
        EXPECT_EQ(importSession(sshTo("h", {str("Protocol", "telnet"), line})).skipped, sshOnly) << line;
        EXPECT_TRUE(importSession(sshTo("h", {line})).profile) << line;
    }
    EXPECT_TRUE(importSession(sshTo("h", {str("Protocol", "telnet"), dword("AgentFwd", 0)})).profile);
}

TEST(WindowsSessionMappingTables, CoverEveryEngineOptionOnce)
{
    std::set<TerminalFlag> flags;
    for (const auto &[name, flag] : WindowsSessionMapping::flags)
        flags.insert(flag);
    EXPECT_EQ(flags.size(), allCases<TerminalFlag>().size());
    std::set<TerminalValue> values;
    for (const auto &entry : WindowsSessionMapping::values)
        values.insert(entry.option);
    EXPECT_EQ(values.size(), allCases<TerminalValue>().size());
    // Every alias names a character set the terminal accepts.
    for (const auto &[windows, name] : WindowsSessionMapping::terminalEncodingAliases)
        EXPECT_TRUE(isSupportedEncoding(name)) << windows;
}

TEST(WindowsSessionConversion, FlagsTakeZeroAndOneOnly)
{
    const std::pair<const char *, const char *> spotChecks[] = {
        {"AutoWrapMode", "wrap_mode"},          {"LFImpliesCR", "lfhascr"},
        {"NoRemoteResize", "no_remote_resize"}, {"DisableArabicShaping", "no_arabicshaping"},
        {"UTF8linedraw", "utf8linedraw"},       {"MouseAutocopy", "mouseautocopy"},
        {"PasteControls", "paste_controls"}};
    for (const auto &[windows, engine] : spotChecks) {
        EXPECT_EQ(terminalOf({dword(windows, 0)}).flags.at(engine), false) << windows;
        EXPECT_EQ(terminalOf({dword(windows, 1)}).flags.at(engine), true) << windows;
    }
    for (const auto &[name, flag] : WindowsSessionMapping::flags) {
        const std::string windows(name);
        EXPECT_EQ(terminalOf({dword(windows, defaultValue(flag) ? 0 : 1)}).flag(flag), !defaultValue(flag))
            << windows;
        for (std::int64_t refused : {2, -1})
            EXPECT_EQ(importSession(sshTo("h", {dword(windows, refused)})).skipped,
                      unsupportedValue(windows));
        EXPECT_EQ(importSession(sshTo("h", {str(windows, "1")})).skipped, unsupportedValue(windows));
    }
    // Absent flags stay unset, at the application's defaults.
    EXPECT_TRUE(terminalOf({}).flags.empty());
}

TEST(WindowsSessionConversion, NumbersAtTheirBounds)
{
    struct Case {
        const char *windows;
        const char *engine;
        std::int64_t low, high; // Windows numbers
        std::int64_t offset = 0;
    } cases[] = {
        {"LocalEcho", "localecho", 0, 2},
        {"LocalEdit", "localedit", 0, 2},
        {"MouseIsXterm", "mouse_is_xterm", 0, 2},
        {"LinuxFunctionKeys", "funky_type", 0, 6},
        {"ShiftedArrowKeys", "sharrow_type", 0, 1},
        {"Beep", "beep", 0, 2},
        {"BellOverloadN", "bellovl_n", 1, 100},
        {"BellOverloadT", "bellovl_t", 100, 60000},
        {"BellOverloadS", "bellovl_s", 100, 60000},
        {"ScrollbackLines", "savelines", 0, 100000},
        {"CurType", "cursor_type", 0, 2},
        {"BoldAsColour", "bold_style", 0, 2, 1},
        {"FontVTMode", "vtmode", 3, 4},
        {"RemoteQTitleAction", "remote_qtitle_action", 0, 2},
    };
    for (const auto &c : cases) {
        for (auto v : {c.low, c.high})
            EXPECT_EQ(terminalOf({dword(c.windows, v)}).values.at(c.engine), v + c.offset)
                << c.windows << " " << v;
        const std::int64_t above = std::string(c.windows) == "Beep" ? 5 : c.high + 1; // 3 and 4 are sounds
        EXPECT_EQ(importSession(sshTo("h", {dword(c.windows, above)})).skipped, unsupportedValue(c.windows))
            << c.windows;
        if (std::string(c.windows) != "FontVTMode") { // 2 is a font mode
            EXPECT_EQ(importSession(sshTo("h", {dword(c.windows, c.low - 1)})).skipped,
                      unsupportedValue(c.windows))
                << c.windows;
        }
    }
    EXPECT_EQ(importSession(sshTo("h", {dword("FontVTMode", -1)})).skipped, unsupportedValue("FontVTMode"));
    EXPECT_EQ(importSession(sshTo("h", {dword("ScrollbackLines", 200000)})).skipped,
              unsupportedValue("ScrollbackLines"));
}

TEST(WindowsSessionConversion, SpecialNumbers)
{
    EXPECT_EQ(terminalOf({dword("BoldAsColour", 2)}).value(TerminalValue::bold_style), 3);

    const std::string fontMode =
        "FontVTMode uses a Windows font mode. This computer uses Unicode line drawing.";
    for (std::int64_t mode : {0, 1, 2}) {
        auto result = importSession(sshTo("h", {dword("FontVTMode", mode)}));
        EXPECT_EQ(result.profile->terminalOptions().value(TerminalValue::vtmode), 4);
        EXPECT_EQ(result.noticeStarting("FontVTMode"), fontMode);
    }
    EXPECT_EQ(importSession(sshTo("h", {dword("FontVTMode", 4)})).noticeStarting("FontVTMode"), "(none)");

    for (std::int64_t sound : {3, 4}) {
        auto result = importSession(sshTo("h", {dword("Beep", sound)}));
        EXPECT_FALSE(result.profile->terminalOptions().values.contains("beep"));
        EXPECT_EQ(result.noticeStarting("Beep"),
                  "Beep uses a Windows-only sound mode; the Linux alert sound is used.");
    }

    // The title-query setting: the older boolean only without the newer number, and then unread.
    EXPECT_EQ(terminalOf({dword("NoRemoteQTitle", 1)}).value(TerminalValue::remote_qtitle_action), 1);
    EXPECT_EQ(terminalOf({dword("NoRemoteQTitle", 0)}).value(TerminalValue::remote_qtitle_action), 2);
    auto both = importSession(sshTo("h", {dword("RemoteQTitleAction", 0), dword("NoRemoteQTitle", 7)}));
    ASSERT_TRUE(both.profile) << both.skipped;
    EXPECT_EQ(both.profile->terminalOptions().value(TerminalValue::remote_qtitle_action), 0);
    EXPECT_EQ(both.noticeStarting("Not imported"), "(none)");
}

TEST(WindowsSessionConversion, MouseNotice)
{
    auto omitted = importSession(sshTo("h"));
    EXPECT_EQ(omitted.notices.front(),
              "MouseIsXterm omitted: Windows default. Compromise: middle extends selection; "
              "right uses the MousePaste target." +
                  mouseEnding);
    const std::pair<std::int64_t, std::string> presets[] = {
        {0, "Compromise: middle extends selection; right uses the MousePaste target."},
        {1, "xterm: middle uses the MousePaste target; right extends selection."},
        {2, "Windows: middle extends selection; right opens the context menu."},
    };
    for (const auto &[preset, text] : presets)
        EXPECT_EQ(importSession(sshTo("h", {dword("MouseIsXterm", preset)})).notices.front(),
                  "MouseIsXterm: " + text + mouseEnding);
}

TEST(WindowsSessionConversion, FrontNoticesComeInTheirOrder)
{
    auto result = importSession(sshTo("h", {dword("WindowBorder", 0), dword("NoRemoteResize", 0),
                                            dword("MouseIsXterm", 2), dword("LockSize", 3)}));
    ASSERT_TRUE(result.profile) << result.skipped;
    EXPECT_EQ(result.profile->terminalOptions().textPadding, 0);
    EXPECT_EQ(result.profile->terminalOptions().resizePolicy, TerminalResizePolicy::scaleFontOnZoom);
    ASSERT_GE(result.notices.size(), 4u);
    EXPECT_EQ(result.notices[0],
              "WindowBorder sets Text padding to 0 pt under Window \u2192 Appearance. Each Windows "
              "pixel maps to one point on this computer. The saved value is the same across "
              "displays.");
    EXPECT_EQ(result.notices[1],
              "NoRemoteResize allows applications to resize or move this terminal window after "
              "Open. To block requests, check Block application-requested resizing and moving "
              "under Terminal \u2192 Features.");
    EXPECT_TRUE(result.notices[2].starts_with("MouseIsXterm: Windows: "));
    // The connection notices come before the terminal ones that are appended.
    EXPECT_TRUE(result.notices[3].starts_with("KEX omitted: ordering and "));
    EXPECT_EQ(result.noticeStarting("LockSize"),
              "LockSize maps Windows maximise and restore to window Zoom and restore on this computer. "
              "Alt-drag also "
              "scales the font. Ordinary dragging and full screen change rows and columns.");

    EXPECT_EQ(terminalOf({dword("WindowBorder", 32)}).textPadding, 32);
    for (std::int64_t refused : {-1, 33})
        EXPECT_EQ(importSession(sshTo("h", {dword("WindowBorder", refused)})).skipped,
                  unsupportedValue("WindowBorder"));
}

TEST(WindowsSessionConversion, SizesAndWindowChoices)
{
    EXPECT_EQ(terminalOf({dword("TermWidth", 100)}).initialDimensions, TerminalDimensions(100, 24));
    EXPECT_EQ(terminalOf({dword("TermHeight", 40)}).initialDimensions, TerminalDimensions(80, 40));
    EXPECT_EQ(terminalOf({}).initialDimensions, std::nullopt);
    EXPECT_EQ(importSession(sshTo("h", {dword("TermWidth", 1)})).skipped,
              "TermWidth must be between 2 and 1000 columns.");
    EXPECT_EQ(importSession(sshTo("h", {dword("TermHeight", 501)})).skipped,
              "TermHeight must be between 2 and 500 rows.");

    const TerminalResizePolicy policies[] = {TerminalResizePolicy::resizeGrid, TerminalResizePolicy::forbid,
                                             TerminalResizePolicy::scaleFont,
                                             TerminalResizePolicy::scaleFontOnZoom};
    for (std::int64_t lock = 0; lock < 4; ++lock)
        EXPECT_EQ(terminalOf({dword("LockSize", lock)}).resizePolicy, policies[lock]);
    EXPECT_EQ(importSession(sshTo("h", {dword("LockSize", 4)})).skipped, unsupportedValue("LockSize"));

    auto result = importSession(
        sshTo("h", {dword("WarnOnClose", 0), dword("ScrollbarOnLeft", 1), dword("ScrollBarFullScreen", 0),
                    dword("AlwaysOnTop", 1), dword("FullScreenOnAltEnter", 1), dword("HideMousePtr", 1),
                    dword("SunkenEdge", 1), str("WinTitle", "prod"), str("Answerback", "hi")}));
    ASSERT_TRUE(result.profile) << result.skipped;
    const auto t = result.profile->terminalOptions();
    EXPECT_FALSE(t.warnOnClose);
    EXPECT_TRUE(t.scrollbarOnLeft);
    EXPECT_EQ(t.fullScreenScrollbar, false);
    EXPECT_TRUE(t.keepWindowOnTop);
    EXPECT_TRUE(t.fullScreenOnOptionReturn);
    EXPECT_TRUE(t.hideMousePointerWhileTyping);
    EXPECT_TRUE(t.sunkenEdge);
    EXPECT_EQ(t.windowTitle, "prod");
    EXPECT_EQ(t.answerback, "hi");
    EXPECT_EQ(result.noticeStarting("ScrollBarFullScreen"),
              "ScrollBarFullScreen sets Full-screen scrollbar to Hide under Window.");
    EXPECT_EQ(result.noticeStarting("FullScreenOnAltEnter"),
              "FullScreenOnAltEnter enables Alt-Return for full screen under Window \u2192 Behaviour. With "
              "terminal "
              "focus, the shortcut takes precedence over Alt-as-Meta.");
    EXPECT_EQ(result.noticeStarting("SunkenEdge"),
              "SunkenEdge turns the terminal canvas border on under Window "
              "\u2192 Appearance.");
    EXPECT_EQ(
        importSession(sshTo("h", {dword("FullScreenOnAltEnter", 0)})).noticeStarting("FullScreenOnAltEnter"),
        "(none)");
}

TEST(WindowsSessionConversion, CharacterSets)
{
    EXPECT_EQ(terminalOf({str("LineCodePage", "UTF-8")}).remoteEncoding, "UTF-8");
    EXPECT_EQ(terminalOf({str("LineCodePage", "KOI8-U")}).remoteEncoding, "KOI8-U");
    EXPECT_EQ(terminalOf({str("LineCodePage", "")}).remoteEncoding, "UTF-8");
    const std::pair<const char *, const char *> aliases[] = {
        {"ISO-8859-1:1998 (Latin-1, West Europe)", "ISO-8859-1"},
        {"ISO-8859-15:1999 (Latin-9, \"euro\")", "ISO-8859-15"},
        {"ISO-8859-16:2001 (Latin-10, Balkan)", "ISO-8859-16"},
        {"HP-ROMAN8", "HP ROMAN8"},
        {"VSCII", "VISCII"},
        {"Win1258 (Vietnamese)", "CP1258"},
        {"CP819", "ISO-8859-1"},
        {"CP878", "KOI8-R"},
    };
    for (const auto &[windows, name] : aliases)
        EXPECT_EQ(terminalOf({str("LineCodePage", windows)}).remoteEncoding, name) << windows;
    for (const auto &[windows, name] : WindowsSessionMapping::terminalEncodingAliases)
        EXPECT_EQ(terminalOf({str("LineCodePage", std::string(windows))}).remoteEncoding, name) << windows;

    auto mcs = importSession(sshTo("h", {str("LineCodePage", "DEC-MCS")}));
    EXPECT_EQ(mcs.profile->terminalOptions().remoteEncoding, "DEC MCS");
    EXPECT_EQ(mcs.noticeStarting("LineCodePage"),
              "LineCodePage imports as DEC MCS. Byte 0xA0 displays as a "
              "replacement character on this computer. Windows Morva displays a "
              "nonbreaking space.");
    EXPECT_EQ(importSession(sshTo("h", {str("LineCodePage", "Use font encoding")})).skipped,
              "LineCodePage depends on the Windows font. Choose an explicit remote character set in Morva "
              "and export "
              "this session again.");
    for (const char *refused : {"koi8-r", "Win1252", "ISO-8859-1:1998", "Latin-1"})
        EXPECT_EQ(importSession(sshTo("h", {str("LineCodePage", refused)})).skipped,
                  unsupportedValue("LineCodePage"))
            << refused;
}

TEST(WindowsSessionConversion, ClipboardTargets)
{
    struct Case {
        const char *setting;
        std::optional<std::string> value;
        ClipboardShortcutMode mode;
        std::string name;
        std::string notice;
    } cases[] = {
        {"CtrlShiftIns", std::nullopt, ClipboardShortcutMode::system, "",
         "CtrlShiftIns omitted: Windows default. System-clipboard copy/paste is enabled. Insert uses the "
         "Linux "
         "Insert key, not Clear." +
             copyReview},
        {"CtrlShiftCV", std::nullopt, ClipboardShortcutMode::none, "",
         "CtrlShiftCV omitted: Windows default. No action: the chord is consumed without clipboard access or "
         "terminal input, matching Windows." +
             copyReview},
        {"CtrlShiftCV", "explicit", ClipboardShortcutMode::system, "",
         "CtrlShiftCV: System-clipboard copy/paste is enabled." + copyReview},
        {"CtrlShiftCV", "custom:notes", ClipboardShortcutMode::named, "notes",
         "CtrlShiftCV: Named clipboard \u201cnotes\u201d is saved as plain profile metadata. Matching names "
         "share "
         "text only inside this Kestrune process until Quit. This Linux equivalent does not access X11 "
         "selections "
         "or system clipboards. Import copies no clipboard contents." +
             copyReview},
        {"CtrlShiftIns", "implicit", ClipboardShortcutMode::selection, "",
         "CtrlShiftIns: Selection clipboard uses only this terminal's last completed selection. It starts "
         "empty in "
         "a new terminal and does not use the system clipboard; Auto-copy and Super-C remain separate "
         "actions." +
             copyReview},
        {"MousePaste", "none", ClipboardShortcutMode::none, "",
         "MousePaste: No action: the paste click does nothing without clipboard access or terminal input. "
         "The "
         "preset\u2019s paste button uses this target; Windows right-click remains a menu. Super-V/menu "
         "Paste and "
         "keyboard clipboard targets remain independent. Import accesses no clipboard contents." +
             copyReview},
    };
    for (const auto &c : cases) {
        std::vector<std::string> lines;
        if (c.value)
            lines.push_back(str(c.setting, *c.value));
        auto result = importSession(sshTo("h", lines));
        ASSERT_TRUE(result.profile) << result.skipped;
        const auto t = result.profile->terminalOptions();
        const std::string setting = c.setting;
        auto [mode, name] = setting == "CtrlShiftIns"
                                ? std::pair(t.insertClipboardMode, t.insertClipboardName)
                                : std::pair(t.controlShiftClipboardMode, t.controlShiftClipboardName);
        if (setting != "MousePaste") {
            EXPECT_EQ(mode, c.mode) << setting;
            EXPECT_EQ(name, c.name) << setting;
        }
        EXPECT_EQ(result.noticeStarting(setting + (c.value ? ": " : " omitted")), c.notice);
    }

    const std::pair<const char *, MousePasteTarget> mouse[] = {{"implicit", MousePasteTarget::selection},
                                                               {"explicit", MousePasteTarget::system},
                                                               {"none", MousePasteTarget::none}};
    for (const auto &[value, target] : mouse)
        EXPECT_EQ(terminalOf({str("MousePaste", value)}).mousePasteTarget, target) << value;
    auto named = terminalOf({str("MousePaste", "custom:clip 1")});
    EXPECT_EQ(named.mousePasteTarget, MousePasteTarget::named);
    EXPECT_EQ(named.mousePasteName, "clip 1");
    EXPECT_EQ(terminalOf({}).mousePasteTarget, MousePasteTarget::system);

    for (const char *setting : {"CtrlShiftIns", "CtrlShiftCV", "MousePaste"})
        for (const std::string &refused :
             std::vector<std::string>{"Explicit", "custom:", "custom: x", "terminal",
                                      "custom:" + std::string(129, 'n'), std::string("none\x01")})
            EXPECT_EQ(importSession(sshTo("h", {str(setting, refused)})).skipped, unsupportedValue(setting))
                << refused;
}

TEST(WindowsSessionConversion, FontPaletteAndWordClasses)
{
    auto font = importSession(sshTo("h", {str("Font", "Consolas"), dword("FontHeight", 12)}));
    ASSERT_TRUE(font.profile) << font.skipped;
    EXPECT_EQ(font.profile->terminalOptions().font, (TerminalFont{"Consolas", 12}));
    EXPECT_EQ(font.noticeStarting("Font is"),
              "Font is a Windows font reference. An unavailable or proportional font "
              "uses the native monospaced fallback.");
    EXPECT_EQ(terminalOf({str("Font", "Lucida Console")}).font, (TerminalFont{"Lucida Console", 10}));
    EXPECT_EQ(importSession(sshTo("h", {dword("FontHeight", 12)})).noticeStarting("Not imported"),
              "Not imported: FontHeight. Kestrune defaults apply to unsupported settings.");

    auto colours = terminalOf({str("Colour0", "187, 0,0"), str("Colour21", "\t1,2 ,255 ")});
    EXPECT_EQ(colours.colours, (std::map<std::int64_t, std::uint32_t>{{0, 0xBB0000}, {21, 0x0102FF}}));
    for (const char *refused : {"187,0", "256,0,0", "1,2,3,4", "a,0,0", "-1,0,0", "1,,2"})
        EXPECT_EQ(importSession(sshTo("h", {str("Colour5", refused)})).skipped, unsupportedValue("Colour5"))
            << refused;
    EXPECT_EQ(importSession(sshTo("h", {str("Colour22", "1,2,3")})).noticeStarting("Not imported"),
              "Not imported: Colour22. Kestrune defaults apply to unsupported settings.");

    std::string classes;
    for (int i = 0; i < 32; ++i)
        classes += (i ? "," : "") + std::to_string(i == 31 ? 255 : i % 3);
    auto words = terminalOf({str("Wordness32", classes)});
    EXPECT_EQ(words.wordClasses.size(), 32u);
    EXPECT_EQ(words.wordClasses.at(32), 0);
    EXPECT_EQ(words.wordClasses.at(33), 1);
    EXPECT_EQ(words.wordClasses.at(63), 255);
    const std::string thirtyOne = classes.substr(0, classes.rfind(','));
    for (const std::string &refused :
         std::vector<std::string>{thirtyOne, classes + ",1", " 0" + classes.substr(1),
                                  classes.substr(0, classes.size() - 3) + "256"})
        EXPECT_EQ(importSession(sshTo("h", {str("Wordness96", refused)})).skipped,
                  unsupportedValue("Wordness96"));
}

TEST(WindowsSessionConversion, LoggingAndKeyPaths)
{
    auto active = importSession(sshTo("h", {dword("LogType", 1), str("LogFileName", "C:\\logs\\a.log")}));
    EXPECT_EQ(active.skipped,
              "Active output logging needs a Linux log-file path before this session can be migrated.");
    auto off = importSession(sshTo("h", {dword("LogType", 0), str("LogFileName", "C:\\logs\\a.log")}));
    ASSERT_TRUE(off.profile);
    EXPECT_EQ(off.profile->loggingOptions().mode, SessionLogMode::none);
    EXPECT_EQ(off.profile->loggingOptions().path, "C:\\logs\\a.log");

    auto raw =
        importSession(sshTo("h", {dword("LogType", 2), str("LogFileName", "/var/log/a.log"),
                                  dword("LogFileClash", 0), dword("LogFlush", 0), dword("LogHeader", 0)}));
    ASSERT_TRUE(raw.profile) << raw.skipped;
    EXPECT_EQ(raw.profile->loggingOptions(),
              (LoggingOptions{SessionLogMode::raw, "/var/log/a.log", ExistingLogFile::append, false, false}));
    const std::pair<std::int64_t, ExistingLogFile> clashes[] = {
        {-1, ExistingLogFile::ask}, {0, ExistingLogFile::append}, {1, ExistingLogFile::overwrite}};
    for (const auto &[number, clash] : clashes)
        EXPECT_EQ(
            importSession(sshTo("h", {dword("LogFileClash", number)})).profile->loggingOptions().existingFile,
            clash);
    EXPECT_EQ(importSession(sshTo("h", {dword("LogFileClash", 2)})).skipped,
              unsupportedValue("LogFileClash"));
    for (std::int64_t mode : {3, -1})
        EXPECT_EQ(importSession(sshTo("h", {dword("LogType", mode)})).skipped,
                  "LogType requires an unsupported logging mode.");
    EXPECT_EQ(importSession(sshTo("h", {dword("LogType", 1), str("LogFileName", "//server/a.log")})).skipped,
              "Active output logging needs a Linux log-file path before this session can be migrated.");

    auto key = importSession(sshTo("h", {str("PublicKeyFile", "C:\\Keys\\id.key")}));
    ASSERT_TRUE(key.profile);
    EXPECT_EQ(key.profile->privateKeyPath, "C:\\Keys\\id.key");
    EXPECT_EQ(key.noticeStarting("The private-key path"),
              "The private-key path is a reference only. Choose its QKF "
              "file on this computer before connecting; key contents are "
              "not imported.");
}
