/*
 * The Windows session import as a whole: session names through the code pages (bytes from
 * python3's codecs), device paths, the recovery rule for malformed dwords, serial requests and
 * bindings with their limits, path repairs, the order of notices and the failures that end the
 * whole import.
 */
#include "kit/windows/windows_session_import.h"

#include "python_encoded.h"
#include "windows_export_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit_test;
using E = WindowsSessionEncoding;
using testing::ElementsAre;

namespace {

const std::string badEscape = "A Registry session name has invalid percent escaping.";
const std::string unrepresentable = "A session name cannot be represented in the selected Windows encoding.";
const std::string undecodable =
    "A saved-session name cannot be decoded with the selected Windows encoding, or "
    "contains invalid characters. Choose the export\u2019s Windows legacy encoding "
    "before importing.";
const std::string unbound =
    "Windows serial devices need an explicit Linux /dev/ binding before migration; this "
    "session was skipped.";
const std::string serialLimit =
    "Bind at most 32 serial sessions per import, with session names of at most 1024 "
    "UTF-8 bytes. Split this export into smaller files.";
const std::string unknownBinding =
    "A serial device mapping refers to an unknown or nonserial session. Reopen the "
    "device-binding panel.";
const std::string staleRepair =
    "A path repair no longer matches an imported Windows session. Review the paths again.";
const std::string badRepairPath =
    "Enter an absolute Linux file path under 4096 bytes, without control characters.";

std::string percentEncoded(const std::string &bytes)
{
    std::string out;
    char hex[4];
    for (unsigned char c : bytes) {
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
    }
    return out;
}

std::string nameError(const std::string &raw, E encoding = E::utf8)
{
    return profileErrorOf([&] { WindowsSessionImport::decodeName(raw, encoding); });
}

std::string serialSession(const std::string &name, const std::vector<std::string> &more = {})
{
    std::vector<std::string> lines{str("Protocol", "serial")};
    lines.insert(lines.end(), more.begin(), more.end());
    return session(name, lines);
}

} // namespace

TEST(WindowsSessionNames, EscapesAndDefaultSettings)
{
    struct Case {
        const char *raw;
        const char *name;
    } cases[] = {
        {"Default%20Settings", "Default Settings"}, {"default%20settings", "Default Settings"},
        {"DEFAULT SETTINGS", "Default Settings"},   {"Default%20Settings%20x", "Default Settings x"},
        {"web%2Fprod%3A22", "web/prod:22"},         {"%41%62c", "Abc"},
        {"%c3%a9t%C3%A9", "\u00e9t\u00e9"},         {"plain name", "plain name"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowsSessionImport::decodeName(c.raw, E::utf8), c.name) << c.raw;
}

TEST(WindowsSessionNames, RefusedNames)
{
    struct Case {
        std::string raw;
        E encoding;
        std::string error;
    } cases[] = {
        {"%G1", E::utf8, badEscape},
        {"ab%4", E::utf8, badEscape},
        {"ab%", E::utf8, badEscape},
        {"%4g", E::utf8, badEscape},
        {"% 4", E::utf8, badEscape},
        {"\u65e5\u672c", E::western, unrepresentable},
        {"\u0101", E::western, unrepresentable}, // a macron: 1252 has none, and no look-alike counts
        {"", E::utf8, undecodable},
        {"%C3", E::utf8, undecodable}, // a truncated UTF-8 sequence
        {"a%00b", E::utf8, undecodable}, // a control character
        {"a%0Ab", E::western, undecodable},
        {"a%E2%80%8Eb", E::utf8, undecodable}, // a format character (left-to-right mark)
    };
    for (const auto &c : cases)
        EXPECT_EQ(nameError(c.raw, c.encoding), c.error) << c.raw;
}

TEST(WindowsSessionNames, CodePagesRoundTripWithoutLoss)
{
    struct Case {
        const char *name;
        const char *codec;
        E encoding;
    } cases[] = {
        {"caf\u00e9 \u20ac", "cp1252", E::western},
        {"\u65e5\u672c\u8a9e", "cp932", E::japanese},
        {"\u041c\u043e\u0441\u043a\u0432\u0430", "cp1251", E::cyrillic},
        {"\u0e44\u0e17\u0e22", "cp874", E::thai},
    };
    for (const auto &c : cases) {
        const auto bytes = pythonEncoded(c.name, c.codec);
        // Escaped bytes, and the characters themselves as the export's text carries them.
        EXPECT_EQ(WindowsSessionImport::decodeName(percentEncoded(bytes), c.encoding), c.name) << c.codec;
        EXPECT_EQ(WindowsSessionImport::decodeName(c.name, c.encoding), c.name) << c.codec;
    }
    // The same escaped bytes read in another page are another name or none.
    EXPECT_EQ(nameError(percentEncoded(pythonEncoded("\u65e5\u672c", "cp932")), E::utf8), undecodable);
}

TEST(WindowsSessionNames, SerialDevicePaths)
{
    const std::string refused = "Choose a normalized absolute /dev/ device path without spaces or control "
                                "characters. Blank mappings skip that session.";
    for (const char *path : {"/dev/cu.usb", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_1-if00"})
        EXPECT_EQ(profileErrorOf([&] { WindowsSessionImport::validateSerialDevice(path); }), "(no error)")
            << path;
    const std::string tooLong = "/dev/" + std::string(4092, 'x');
    for (const std::string &path : std::vector<std::string>{
             "", "/dev/", "/dev/cu.usb/", "/dev/../cu.x", "/dev/./cu.x", "/dev//cu.x", "/dev/cu x",
             "/dev/cu\tx", "/dev/cu\u00a0x", "/dev/cu\x01x", "dev/cu.x", "/tmp/cu.x", "COM3", tooLong})
        EXPECT_EQ(profileErrorOf([&] { WindowsSessionImport::validateSerialDevice(path); }), refused) << path;
    EXPECT_EQ(profileErrorOf([&] { WindowsSessionImport::validateSerialDevice(tooLong.substr(1)); }),
              refused);
    EXPECT_EQ(profileErrorOf([&] { WindowsSessionImport::validateSerialDevice(tooLong.substr(0, 4096)); }),
              "(no error)");
}

TEST(WindowsSessionImportTest, AMalformedSessionDwordSkipsOnlyItsSession)
{
    const std::string malformed = "\"TermWidth\"=dword:12zz";
    auto import =
        decodeUtf8(exportOf({session("bad", sshTo("a", {malformed})), session("good", sshTo("b"))}));
    ASSERT_EQ(import.archive.profiles().size(), 1u);
    EXPECT_EQ(import.archive.profiles()[0].name, "good");
    EXPECT_EQ(import.skippedCount, 1u);
    EXPECT_THAT(messagesFor(import, "bad"),
                ElementsAre("Session skipped: TermWidth has an unsupported type or value."));

    // Outside a session section, for a setting not tied to sessions, or in a subkey of a
    // session, the same value is a broken export.
    const std::string lineError =
        "Invalid Registry export syntax at line 4. Existing sessions have been preserved.";
    for (const auto &other :
         {section("HKEY_CURRENT_USER\\Software\\Other", {malformed}),
          session("x", {"\"PortNumber\"=dword:12zz"}), section(sessionsKey + "x\\sub", {malformed})})
        EXPECT_EQ(profileErrorOf([&] {
                      decodeUtf8(exportOf({other, session("good", sshTo("b"))}));
                  }),
                  lineError);
}

TEST(WindowsSessionImportTest, SerialDeviceRequests)
{
    auto requests = WindowsSessionImport::serialDeviceRequests(
        exportOf({serialSession("one", {str("SerialLine", "COM3")}), session("ssh", sshTo("h")),
                  session("two", {str("Protocol", "SERIAL"), str("SerialLine", "COM\x01")}),
                  session("three", {str("Protocol", "Serial"), dword("SerialLine", 3)})}),
        E::utf8);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].sessionName, "one");
    EXPECT_EQ(requests[0].sourceDevice, "COM3");
    EXPECT_EQ(requests[1].sourceDevice, WindowsSerialDeviceRequest::unspecifiedDevice);
    EXPECT_EQ(requests[2].sessionName, "three");
    EXPECT_EQ(requests[2].sourceDevice, "Unspecified or invalid device reference");

    std::vector<std::string> sections;
    for (int i = 0; i < 32; ++i)
        sections.push_back(serialSession("s" + std::to_string(i)));
    EXPECT_EQ(WindowsSessionImport::serialDeviceRequests(exportOf(sections), E::utf8).size(), 32u);
    sections.push_back(serialSession("s32"));
    EXPECT_EQ(
        profileErrorOf([&] { WindowsSessionImport::serialDeviceRequests(exportOf(sections), E::utf8); }),
        serialLimit);
    EXPECT_EQ(profileErrorOf([&] {
                  WindowsSessionImport::serialDeviceRequests(
                      exportOf({serialSession(std::string(1025, 'n'))}), E::utf8);
              }),
              serialLimit);
}

TEST(WindowsSessionImportTest, SerialBindings)
{
    const auto text =
        exportOf({serialSession("line", {str("SerialLine", "COM3")}), session("web", sshTo("h"))});
    auto import = decodeUtf8(text, {{"line", "/dev/ttyUSB0"}});
    ASSERT_EQ(import.archive.profiles().size(), 2u);
    const auto &line = import.archive.profiles()[0];
    EXPECT_EQ(line.kind, ConnectionKind::serial);
    EXPECT_EQ(line.host, "/dev/ttyUSB0");
    EXPECT_EQ(line.toJson().dump().find("COM3"), std::string::npos);

    // An unbound serial session is skipped; a binding must name a serial session of the export.
    auto skipped = decodeUtf8(text);
    EXPECT_EQ(skipped.skippedCount, 1u);
    EXPECT_THAT(messagesFor(skipped, "line"), ElementsAre("Session skipped: " + unbound));
    for (const std::map<std::string, std::string> &bindings :
         {std::map<std::string, std::string>{{"web", "/dev/ttyS0"}},
          {{"gone", "/dev/ttyS0"}},
          {{"Line", "/dev/ttyS0"}}})
        EXPECT_EQ(profileErrorOf([&] { decodeUtf8(text, bindings); }), unknownBinding);

    // More than 32 bindings are refused before the export is read at all.
    std::map<std::string, std::string> many;
    for (int i = 0; i < 33; ++i)
        many["s" + std::to_string(i)] = "/dev/ttyS" + std::to_string(i);
    EXPECT_EQ(profileErrorOf([&] { decodeUtf8("not an export", many); }),
              "Bind at most 32 serial sessions per import.");
}

TEST(WindowsSessionImportTest, TheOnlySessionSerialAndUnbound)
{
    EXPECT_EQ(profileErrorOf([&] { decodeUtf8(exportOf({serialSession("COM%20line")})); }),
              "No supported saved sessions were found. COM line: Session skipped: " + unbound);

    // The summary quotes the first three main notices, groups included, each as session: message.
    EXPECT_EQ(
        profileErrorOf([&] {
            decodeUtf8(exportOf(
                {session("a", {str("Protocol", "supdup")}), session("b", {}),
                 section("HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys", {str("k", "v")}),
                 section("HKEY_CURRENT_USER\\Software\\Elsewhere", {})}));
        }),
        "No supported saved sessions were found. a: Session skipped: This protocol or Windows serial device "
        "needs a separate migration workflow. b: Session skipped: Enter a host name or device path. "
        "Host-key trust: 1 exported host-key entries are not imported here. Use File \u2192 Import Host "
        "Keys\u2026 for a separate fingerprint review and explicit trust approval. Existing trust is "
        "unchanged; connections still require host-key verification.");
}

TEST(WindowsSessionImportTest, NoticeOrder)
{
    const auto text = exportOf({
        section("HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva", {str("x", "y")}),
        section("HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\Sessions", {}),
        session("first", sshTo("one", {str("bar", "1"), str("Foo", "2"), str("\u00c4x", "3"), str("Zed", "4"),
                                       str("PublicKeyFile", "C:\\k.key"), str("Present", "1")})),
        section("HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostKeys",
                {str("rsa2@22:a", "0x1"), str("rsa2@22:b", "0x2")}),
        section("HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostCAs\\ca1", {}),
        section("HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\SshHostCAs\\ca2", {}),
        section(sessionsKey + "first\\subkey", {}),
        section("HKEY_LOCAL_MACHINE\\Software\\Other", {}),
        session("second", sshTo("two", {str("PublicKeyFile", "C:\\k2.key")})),
    });
    WindowsSessionPathRepair key;
    key.privateKey = "/home/me/.ssh/second.qkf";
    auto import = decodeUtf8(text, {}, {{"first", key}, {"second", key}});

    ASSERT_GE(import.notices.size(), 6u);
    // Leading path notices of every session, then each session's own, then the three groups.
    EXPECT_EQ(import.notices[0].session, "first");
    EXPECT_EQ(import.notices[1].session, "second");
    for (int i : {0, 1})
        EXPECT_TRUE(import.notices[i].message.starts_with("SSH will use the selected Linux private-key path"))
            << i;
    EXPECT_EQ(import.notices[2].message,
              "Not imported: Foo, Zed, bar, \u00c4x. Kestrune defaults apply to unsupported settings.");
    EXPECT_TRUE(import.notices[3].message.starts_with("MouseIsXterm omitted: "));
    const auto n = import.notices.size();
    EXPECT_EQ(import.notices[n - 3].session, "Host-key trust");
    EXPECT_TRUE(
        import.notices[n - 3].message.starts_with("2 exported host-key entries are not imported here."));
    EXPECT_EQ(import.notices[n - 2].session, "Host CA trust");
    EXPECT_EQ(import.notices[n - 2].message,
              "Use File \u2192 Import Host CAs\u2026 to review and approve a host authority separately.");
    EXPECT_EQ(import.notices[n - 1].session, "Other Registry sections");
    EXPECT_EQ(import.notices[n - 1].message, "2 unrelated or unsupported sections are not imported.");
    for (std::size_t i = 2; i < n - 3; ++i)
        EXPECT_EQ(import.notices[i].session,
                  i < 2 + messagesFor(import, "first").size() - 1 ? "first" : "second")
            << i;
    EXPECT_EQ(import.skippedCount, 0u);
    EXPECT_NE(import.notices[0].id, import.notices[1].id);
}

TEST(WindowsSessionImportTest, PathRepairs)
{
    const auto text =
        exportOf({session("key", sshTo("h", {str("PublicKeyFile", "C:\\Keys\\id.key")})),
                  session("log", {str("Protocol", "telnet"), str("HostName", "t"), dword("LogType", 2),
                                  str("LogFileName", "C:\\Logs\\x.log")})});
    WindowsSessionPathRepair keyRepair;
    keyRepair.privateKey = "/home/me/id.qkf";
    WindowsSessionPathRepair logRepair;
    logRepair.logFile = "/home/me/t.log";
    auto import = decodeUtf8(text, {}, {{"key", keyRepair}, {"log", logRepair}});
    ASSERT_EQ(import.archive.profiles().size(), 2u);
    EXPECT_EQ(import.archive.profiles()[0].privateKeyPath, "/home/me/id.qkf");
    EXPECT_EQ(import.archive.profiles()[1].loggingOptions().path, "/home/me/t.log");
    EXPECT_EQ(import.notices[0].message,
              "SSH will use the selected Linux private-key path: /home/me/id.qkf. Import "
              "retains only the path.");
    EXPECT_EQ(import.notices[1].message,
              "Output logging will use the selected Linux path: /home/me/t.log. The saved "
              "existing-file policy applies when you open the session.");

    // Without repairs the key stays a reference and the active log skips its session.
    auto plain = decodeUtf8(text);
    EXPECT_EQ(plain.archive.profiles()[0].privateKeyPath, "C:\\Keys\\id.key");
    EXPECT_THAT(messagesFor(plain, "log"), ElementsAre("Session skipped: Active output logging needs a Linux "
                                                       "log-file path before this session can be migrated."));

    WindowsSessionPathRepair none;
    WindowsSessionPathRepair both = keyRepair;
    both.logFile = "/home/me/k.log";
    const std::map<std::string, WindowsSessionPathRepair> stale[] = {
        {{"other", keyRepair}}, {{"key", none}}, {{"key", logRepair}}, {{"log", keyRepair}}, {{"key", both}}};
    for (const auto &repairs : stale)
        EXPECT_EQ(profileErrorOf([&] { decodeUtf8(text, {}, repairs); }), staleRepair);
    for (const char *path : {"relative/key", "//server/key", "/", "/home/me/", "/home/\x01me"}) {
        WindowsSessionPathRepair bad;
        bad.privateKey = path;
        EXPECT_EQ(profileErrorOf([&] { decodeUtf8(text, {}, {{"key", bad}}); }), badRepairPath) << path;
    }
}

TEST(WindowsSessionImportTest, PathRequests)
{
    const auto text = exportOf({
        session("win", sshTo("h", {str("PublicKeyFile", "C:\\Keys\\id.key")})),
        session("mac", sshTo("h", {str("PublicKeyFile", "/home/me/.ssh/id")})),
        session("net", sshTo("h", {str("PublicKeyFile", "//server/share/key"), dword("LogType", 1)})),
        session("telnet", {str("Protocol", "telnet"), str("PublicKeyFile", "C:\\k"), dword("LogType", 2),
                           str("LogFileName", "C:\\Logs\\x.log")}),
        session("off", {dword("LogType", 3), str("LogFileName", "C:\\x.log")}),
        session("typed", {str("LogType", "1"), str("LogFileName", "C:\\x.log")}),
        session("long", sshTo("h", {str("PublicKeyFile", "C:\\" + std::string(4093, 'k'))})),
        serialSession("unbound", {dword("LogType", 1)}),
        serialSession("bound", {dword("LogType", 1), str("LogFileName", "/var/log/s.log")}),
        session("odd", {str("Protocol", "supdup"), dword("LogType", 1)}),
    });
    auto requests = WindowsSessionImport::pathRequests(text, E::utf8, {{"bound", "/dev/ttyS0"}});
    const std::vector<WindowsSessionPathRequest> expected{
        {"win", "C:\\Keys\\id.key", std::nullopt},
        {"net", "//server/share/key", ""},
        {"telnet", std::nullopt, "C:\\Logs\\x.log"},
        {"long", std::string(WindowsSessionPathRequest::invalidPath), std::nullopt},
    };
    EXPECT_EQ(requests, expected);
}
