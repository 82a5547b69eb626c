/*
 * Writes the kit fuzz targets' seed corpora (corpus/<target>/): registry exports in the forms the
 * reader meets (the first byte picks the code page), exports of sessions, host keys and host CAs
 * for the imports, sessions files written by SessionArchive itself and others with sessions the
 * import review skips or names with their logs, agent replies, event-channel streams of frames
 * the helper side writes, and the stored files as this code writes them (the first byte picks
 * the file). Run by hand when an input form changes: kit_fuzz_seeds kit/fuzz/corpus
 */
#include "kit/channel/helper_message.h"
#include "kit/records/profile_store.h"
#include "kit/records/session_archive.h"
#include "kit/trust/imported_host_ca.h"
#include "kit/windows/windows_session_encoding.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace kit;

namespace {

std::filesystem::path root;

void seed(const std::string &target, const std::string &name, const std::string &bytes)
{
    std::filesystem::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary) << bytes;
}

// The first byte of a registry input: the index of its code page in the picker's order.
std::string withPage(WindowsSessionEncoding encoding, const std::string &bytes)
{
    const auto cases = allCases<WindowsSessionEncoding>();
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i] == encoding)
            return std::string(1, static_cast<char>(i)) + bytes;
    return bytes;
}

// UTF-16 little-endian with its mark, of ASCII text.
std::string utf16le(const std::string &ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

const std::string sessionExport = "Windows Registry Editor Version 5.00\r\n"
                                  "\r\n"
                                  "; a saved session\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Morva\\Sessions\\Web%20Server]\r\n"
                                  "\"HostName\"=\"web.example\"\r\n"
                                  "\"LogFileName\"=\"C:\\\\Logs\\\\s \\\"1\\\".log\"\r\n"
                                  "\"PortNumber\"=dword:00000016\r\n"
                                  "\"Signed\"=dword:ffffffff\r\n"
                                  "\"Blob\"=hex:01,02,\\\r\n"
                                  "  03,04\r\n"
                                  "\"Multi\"=hex(7):41,00,00,\r\n"
                                  "@=\"\"\r\n"
                                  "\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Morva\\SshHostKeys]\r\n"
                                  "\"ssh-ed25519@22:host\"=\"0x1f,0x2e\"\r\n";

void registrySeeds()
{
    seed("registry", "sessions", withPage(WindowsSessionEncoding::utf8, sessionExport));
    seed("registry", "utf16", withPage(WindowsSessionEncoding::western, utf16le(sessionExport)));
    seed("registry", "regedit4",
         withPage(WindowsSessionEncoding::western, "REGEDIT4\r[K]\r\"a\"=\"caf\xE9\"\r\"b\"=dword:1"));
    seed("registry", "marks",
         withPage(WindowsSessionEncoding::japanese,
                  "\xEF\xBB\xBFREGEDIT4\n[K\u0301]\n\"\u00e9\"=\"\\\u0301\"\n"));
}

// A 32-bit length, then the bytes, as the SSH wire form writes strings.
std::string wireString(const std::string &bytes)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(bytes.size() >> shift);
    return out + bytes;
}

const std::string morva = "[HKEY_CURRENT_USER\\Software\\Brackenholt\\Morva\\";

// Sessions of each kind the conversion tells apart, with a log and a key path to repair, a
// serial line to bind, a proxy, forwardings and terminal values.
const std::string sessionsForImport =
    "Windows Registry Editor Version 5.00\r\n\r\n" + morva +
    "Sessions\\Web%20Server]\r\n\"Protocol\"=\"ssh\"\r\n\"HostName\"=\"web.example\"\r\n"
    "\"PortNumber\"=dword:000008ae\r\n\"UserName\"=\"deploy\"\r\n\"LogType\"=dword:00000002\r\n"
    "\"LogFileName\"=\"C:\\\\Logs\\\\web-&H.log\"\r\n\"LogFileClash\"=dword:00000000\r\n"
    "\"PublicKeyFile\"=\"C:\\\\Keys\\\\web.qkf\"\r\n\"Cipher\"=\"aes,chacha20,WARN,3des\"\r\n"
    "\"KEX\"=\"ecdh,dh-gex-sha1,WARN\"\r\n\"PortForwardings\"=\"L8080=web.lan:80,R2222=localhost:22,"
    "D1080\"\r\n"
    "\"ProxyMethod\"=dword:00000003\r\n\"ProxyHost\"=\"proxy.corp\"\r\n\"ProxyExcludeList\"=\"*.corp\"\r\n"
    "\"TermWidth\"=dword:00000084\r\n\"Colour0\"=\"187,0,0\"\r\n\"LineCodePage\"=\"UTF-8\"\r\n"
    "\"MousePaste\"=\"custom:notes\"\r\n\r\n" +
    morva +
    "Sessions\\Bench%20console]\r\n\"Protocol\"=\"serial\"\r\n\"SerialLine\"=\"COM3\"\r\n"
    "\"SerialSpeed\"=dword:0001c200\r\n\"SerialParity\"=dword:00000001\r\n\r\n" +
    morva +
    "Sessions\\Switch]\r\n\"Protocol\"=\"telnet\"\r\n\"HostName\"=\"switch.lan\"\r\n"
    "\"PassiveTelnet\"=dword:00000001\r\n\"ProxyMethod\"=dword:00000006\r\n\"ProxyHost\"="
    "\"bastion\"\r\n\r\n" +
    morva + "Sessions\\Default%20Settings]\r\n\"TCPNoDelay\"=dword:00000001\r\n";

// The Ed25519 base point and an RSA key as the cache texts spell them, and one authority.
const std::string trustForImport =
    "Windows Registry Editor Version 5.00\r\n\r\n" + morva +
    "SshHostKeys]\r\n\"ssh-ed25519@22:web.example\"="
    "\"0x216936d3cd6e53fec0a4e231fdd6dc5c692cc7609525a7b2c9562d608f25d51a,"
    "0x6666666666666666666666666666666666666666666666666666666666666658\"\r\n"
    "\"rsa2@2222:[::1]\"=\"0x10001,"
    "0xc3e3e1e684b44409aa7b0ff07db182f4308f51fc30cc997a35af1544c226e6e5\"\r\n\r\n" +
    morva +
    "SshHostCAs\\corp%20ca]\r\n"
    "\"PublicKey\"=\"AAAAC3NzaC1lZDI1NTE5AAAAIH/GUZiHWhkECa8zd7LINZVDhON8JG+FCBlHHXWJI7ag\"\r\n"
    "\"Validity\"=\"*.example.com || port:2222\"\r\n\"PermitRSASHA256\"=dword:00000000\r\n";

void importSeeds()
{
    seed("windows_import", "sessions", withPage(WindowsSessionEncoding::utf8, sessionsForImport));
    seed("windows_import", "sessions-utf16",
         withPage(WindowsSessionEncoding::western, utf16le(sessionsForImport)));
    seed("windows_import", "trust", withPage(WindowsSessionEncoding::utf8, trustForImport));
}

// connections.json as ProfileStore writes it, in a private folder of its own.
std::string connectionsFile(const std::vector<ConnectionProfile> &profiles)
{
    std::string folder = (std::filesystem::temp_directory_path() / "kit-seeds-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return "";
    const auto file = std::filesystem::path(folder) / "connections.json";
    ProfileStore(file).save(profiles);
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(folder);
    return bytes;
}

void storedFileSeeds(const std::vector<ConnectionProfile> &profiles)
{
    seed("stored_files", "connections", std::string(1, '\0') + connectionsFile(profiles));
    seed("stored_files", "sshhostkeys",
         "\x01ssh-ed25519@22:host.example 0x1f,0x2e\nrsa2@22:other.example 0x10001,0xc3\n"
         "ssh-ed25519@2222:host.example 0x3,0x4\n");
    ImportedHostCA authority{"corp ca", {}, "ssh-ed25519", "*.example.com && port:22", true, false};
    const std::string blob = wireString("ssh-ed25519") + wireString(std::string(32, '\x7f'));
    authority.blob.assign(blob.begin(), blob.end());
    seed("stored_files", "host-ca", "\x02" + authority.fileContents());
}

// A sessions file as another copy may have written it: the values are not checked first.
std::string sessionsFile(const std::vector<ConnectionProfile> &profiles)
{
    Json list = Json::array();
    for (const auto &profile : profiles)
        list.push_back(profile.toJson());
    return Json{{"format", SessionArchive::formatIdentifier},
                {"version", SessionArchive::newestVersion},
                {"profiles", list}}
        .dump(2);
}

// Sessions the import keeps, skips alone (a port out of range, an id seen before) or names with
// their log files, and a file whose every session is refused.
void sessionsImportSeeds(const ConnectionProfile &web, const ConnectionProfile &blank)
{
    ConnectionProfile badPort = web, sameID = blank, logged = web, placeholder = web;
    badPort.id = Uuid::random();
    badPort.name = "bad port";
    badPort.port = 70000;
    sameID.name = "same id";
    logged.id = Uuid::random();
    logged.name = "logged";
    logged.logging =
        LoggingOptions{SessionLogMode::printable, "/var/log/kestrune/web.log", ExistingLogFile::append};
    placeholder.id = Uuid::random();
    placeholder.name = "placeholder";
    placeholder.logging =
        LoggingOptions{SessionLogMode::raw, "/var/log/kestrune/&H-&Y&M&D.log", ExistingLogFile::overwrite};
    seed("session_archive", "mixed", sessionsFile({web, badPort, blank, sameID, logged, placeholder}));
    ConnectionProfile controlHost = web;
    controlHost.host = "web\x1b.example";
    seed("session_archive", "refused", sessionsFile({controlHost, badPort}));
}

void sessionSeeds()
{
    ConnectionProfile web("web", ConnectionKind::ssh, "web.example", 2222, "me", "", 9600, Uuid::random());
    ConnectionProfile blank("", ConnectionKind::telnet, "db1", std::nullopt, "", "", 9600, Uuid::random());
    ConnectionProfile defaults(std::string(SessionArchive::defaultSettingsName), ConnectionKind::ssh, "",
                               std::nullopt, "", "", 9600, SessionArchive::defaultSettingsID);
    defaults.terminal = TerminalOptions{};
    defaults.connection = ConnectionOptions{};
    defaults.logging = LoggingOptions{};
    seed("session_archive", "one", SessionArchive({web}).encoded());
    seed("session_archive", "three", SessionArchive({web, blank, defaults}).encoded());
    storedFileSeeds({web, blank, defaults});
    sessionsImportSeeds(web, blank);
}

void agentSeeds()
{
    const std::string key = wireString("ssh-ed25519") + wireString(std::string(32, '\x11'));
    const std::string certificate =
        wireString("ssh-ed25519-cert-v01@openssh.com") + wireString(std::string(32, '\x07')) +
        wireString(std::string(32, '\x11')) + std::string(8, '\0') + std::string("\0\0\0\1", 4) +
        wireString("me") + wireString(wireString("me")) + std::string(8, '\0') + std::string(8, '\xff') +
        wireString("") + wireString("") + wireString("") + wireString(key) +
        wireString(std::string(64, '\x22'));
    seed("agent_reply", "identities",
         "\x0c" + std::string("\0\0\0\2", 4) + wireString(key) + wireString("laptop key") +
             wireString(certificate) + wireString("signed \xc3\xa9"));
    seed("agent_reply", "success", "\x06");
    seed("agent_reply", "confirmation", "Sign with ssh-ed25519 SHA256:abc for test@host\n");
}

void channelSeeds()
{
    const auto stream = [](const std::vector<HelperMessage> &messages) {
        std::string bytes(1, '\x10'); // sixteen bytes at a time
        for (const auto &message : messages) {
            const auto frame = message.frame();
            bytes.append(reinterpret_cast<const char *>(frame.data()), frame.size());
        }
        return bytes;
    };
    const std::vector<SSHDialogItem> items{{SSHDialogItem::Kind::paragraph, "The server's key:"},
                                           {SSHDialogItem::Kind::informationBlob, "SHA256:abc"}};
    SSHAuthenticationRequest login{7,    SSHAuthenticationRequest::Scope::destination,
                                   true, true,
                                   true, "Login",
                                   "",   {{"Password: ", false}}};
    seed("helper_message", "small",
         stream({{HelperMessage::Event{"Connected to web.example \x1b[1m"}},
                 {HelperMessage::RekeyCapability{1}},
                 {HelperMessage::RekeyResult{2}},
                 {HelperMessage::SerialBreakResult{5}},
                 {HelperMessage::SerialReady{}}}));
    seed("helper_message", "requests",
         stream({{SSHHostKeyRequest{3, false, "web.example", 22, "ssh-ed25519", items}},
                 {login},
                 {SSHAlgorithmWarning{4, true, SSHAlgorithmWarning::Kind::weakAlgorithm, items}}}));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kit_fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    root = argv[1];
    registrySeeds();
    importSeeds();
    sessionSeeds();
    agentSeeds();
    channelSeeds();
    return 0;
}
